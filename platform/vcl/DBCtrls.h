/*
 * Declares data-bound controls that inherit the data link privately, so callers see a few
 * forwarding methods and not the link itself. Notifications from the link and changes made by the
 * caller meet in one refresh() per class.
 */
#pragma once

#include "Controls.h"
#include "DataSource.h"

class QLabel;
class QToolButton;

// Shows one field of the current record, as its display text.
class TDBText : public TControl, private TDataLink
{
public:
    explicit TDBText(TComponent *AOwner);

    // Refreshes directly after relinking, so the label is right even for a null source.
    void SetDataSource(TDataSource *source) { TDataLink::SetDataSource(source); refresh(); }
    TDataSource *DataSource() const { return TDataLink::DataSource(); }
    const QString &DataField() const { return m_dataField; }
    void SetDataField(const QString &fieldName);
    QString Caption() const;

private:
    void ActiveChanged() override { refresh(); }
    void DataSetChanged() override { refresh(); }
    void RecordChanged() override { refresh(); }
    void refresh();

    QLabel *label() const;
    QString m_dataField;
};

// Buttons that move the current record: first, prior, next, last.
class TDBNavigator : public TWinControl, private TDataLink
{
public:
    explicit TDBNavigator(TComponent *AOwner);

    void SetDataSource(TDataSource *source) { TDataLink::SetDataSource(source); refresh(); }

private:
    void ActiveChanged() override { refresh(); }
    void DataSetChanged() override { refresh(); }
    void RecordChanged() override { refresh(); }
    void refresh();

    // Children of the bar widget, which deletes them; the class must not.
    QToolButton *m_first, *m_prior, *m_next, *m_last;
};
