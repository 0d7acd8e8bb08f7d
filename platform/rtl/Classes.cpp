/*
 * Keeps the two sides of ownership in step: a component joins its owner's list when constructed
 * and leaves it when destroyed.
 */
#include "Classes.h"

#include <algorithm>

TComponent::TComponent(TComponent *AOwner) : m_owner(AOwner)
{
    if (m_owner)
        m_owner->m_components.push_back(this);
}

TComponent::~TComponent()
{
    DestroyComponents();
    if (m_owner)
        std::erase(m_owner->m_components, this);
}

void TComponent::DestroyComponents()
{
    // Each child is unlinked before its delete, so its destructor does not erase from this list
    // during the loop.
    while (!m_components.empty()) {
        TComponent *last = m_components.back();
        m_components.pop_back();
        last->m_owner = nullptr;
        delete last;
    }
}

TComponent *TComponent::FindComponent(const QString &name) const
{
    const auto it = std::find_if(m_components.begin(), m_components.end(),
                                 [&](const TComponent *c) { return c->Name().compare(name, Qt::CaseInsensitive) == 0; });
    return it == m_components.end() ? nullptr : *it;
}

void TComponent::RemoveComponent(TComponent *component)
{
    // The component's destructor takes it out of the list.
    if (component && component->m_owner == this)
        delete component;
}
