#pragma once

#include <QString>

#include <functional>
#include <vector>

// The root of the platform's class tree.
class TObject
{
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject *Sender)>;

// A named part of a form or of the application. It owns the components
// created with it as owner and destroys them, last created first, with itself.
class TComponent : public TObject
{
public:
    explicit TComponent(TComponent *AOwner);
    ~TComponent() override;

    TComponent(const TComponent &) = delete;
    TComponent &operator=(const TComponent &) = delete;

    TComponent *Owner() const { return m_owner; }
    const QString &Name() const { return m_name; }
    virtual void SetName(const QString &name) { m_name = name; }

    const std::vector<TComponent *> &Components() const { return m_components; }
    int ComponentCount() const { return int(m_components.size()); }
    // The directly owned component of that name, or nullptr.
    TComponent *FindComponent(const QString &name) const;

    // Destroys an owned component now; components also die with their owner.
    void RemoveComponent(TComponent *component);

protected:
    // Destroys the owned components, last created first. A derived class calls
    // it from its own destructor when they must go before its own parts do.
    void DestroyComponents();

private:
    TComponent *m_owner;
    QString m_name;
    std::vector<TComponent *> m_components;
};

// Creates a component of the form description: owned and named.
template<class T>
T *NewComponent(TComponent *owner, const char *name)
{
    auto component = new T(owner);
    component->SetName(QString::fromLatin1(name));
    return component;
}
