#pragma once

#include "AnsiString.h"
#include "Classes.h"

#include <QStringList>

// A screen's message catalogue: one entry per line, "key|text".
class TMessages : public TComponent
{
public:
    explicit TMessages(TComponent *AOwner);

    const QStringList &Messages() const { return m_lines; }
    void SetMessages(const QStringList &lines) { m_lines = lines; }

    // The text stored under the key (keys compare exactly). An unknown key is
    // a fault of the screen's description and raises, naming the key.
    AnsiString Msg(const AnsiString &key) const;

private:
    QStringList m_lines;
};
