#pragma once

#include "Classes.h"
#include "DataSet.h"

#include <vector>

class TDataLink;

// Connects data-aware controls to a dataset. OnStateChange fires when the set
// opens or closes (and when the source is pointed at a set of another state);
// OnDataChange fires when the set opens with new rows and when its current
// record moves. Both fire synchronously, with the source as sender.
class TDataSource : public TComponent
{
public:
    explicit TDataSource(TComponent *AOwner);
    ~TDataSource() override;

    TDataSet *DataSet() const { return m_dataSet; }
    void SetDataSet(TDataSet *dataSet);
    // dsInactive when there is no set.
    TDataSetState State() const { return m_dataSet ? m_dataSet->State() : dsInactive; }

    TNotifyEvent OnStateChange;
    TNotifyEvent OnDataChange;

private:
    friend class TDataSet;
    friend class TDataLink;

    enum class Change { Active, WholeSet, Record };
    void setDataSetLink(TDataSet *dataSet) { m_dataSet = dataSet; }
    void stateChanged();
    void dataChanged(bool wholeSet);
    void notifyLinks(Change change);

    TDataSet *m_dataSet = nullptr;
    std::vector<TDataLink *> m_links;
};

// What a data-aware control derives from to follow a data source: it is told
// when the set opens or closes (or the source or its set is replaced), when
// the set's rows are replaced, and when the current record moves.
class TDataLink
{
public:
    TDataLink() = default;
    virtual ~TDataLink();
    TDataLink(const TDataLink &) = delete;
    TDataLink &operator=(const TDataLink &) = delete;

    TDataSource *DataSource() const { return m_dataSource; }
    // Attaching to another source counts as an active change.
    void SetDataSource(TDataSource *dataSource);
    TDataSet *DataSet() const { return m_dataSource ? m_dataSource->DataSet() : nullptr; }
    bool Active() const { return m_dataSource && m_dataSource->State() != dsInactive; }

protected:
    virtual void ActiveChanged() {}
    virtual void DataSetChanged() {}
    virtual void RecordChanged() {}

private:
    friend class TDataSource;
    TDataSource *m_dataSource = nullptr;
};
