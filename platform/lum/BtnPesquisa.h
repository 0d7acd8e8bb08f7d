#pragma once

#include "ButtonFlat.h"

class TDataSource;

// The library's search button. Its settings describe the list it stands for;
// the screen opens the list from its own click handler.
class TBtnPesquisa : public TButtonFlat
{
public:
    explicit TBtnPesquisa(TComponent *AOwner);

    void SetAssociate(TControl *control) { m_associate = control; }
    TControl *Associate() const { return m_associate; }
    void SetTitle(const QString &title) { m_title = title; }
    const QString &Title() const { return m_title; }
    void SetDataSource(TDataSource *source) { m_dataSource = source; }
    TDataSource *DataSource() const { return m_dataSource; }
    void SetEmptyError(const QString &text) { m_emptyError = text; }
    const QString &EmptyError() const { return m_emptyError; }

private:
    TControl *m_associate = nullptr;
    QString m_title;
    TDataSource *m_dataSource = nullptr;
    QString m_emptyError;
};
