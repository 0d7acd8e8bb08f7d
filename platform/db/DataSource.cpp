/*
 * Passes a dataset's notifications on to the event handlers and the attached links, the handler
 * first. Source and set, like link and source, hold plain pointers to each other, so either side's
 * destructor clears the other's.
 */
#include "DataSource.h"

#include <algorithm>

TDataSource::TDataSource(TComponent *AOwner) : TComponent(AOwner) {}

TDataSource::~TDataSource()
{
    if (m_dataSet)
        m_dataSet->removeSource(this);
    // The links just lose their pointer here; ActiveChanged is not called.
    for (TDataLink *link : m_links)
        link->m_dataSource = nullptr;
}

void TDataSource::SetDataSet(TDataSet *dataSet)
{
    if (dataSet == m_dataSet)
        return;
    // The handler fires only if the state differs after the switch, while the links hear of every
    // change of set, even between two open ones.
    const TDataSetState before = State();
    if (m_dataSet)
        m_dataSet->removeSource(this);
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->addSource(this);
    if (State() != before && OnStateChange)
        OnStateChange(this);
    notifyLinks(Change::Active);
}

void TDataSource::stateChanged()
{
    if (OnStateChange)
        OnStateChange(this);
    notifyLinks(Change::Active);
}

void TDataSource::dataChanged(bool wholeSet)
{
    if (OnDataChange)
        OnDataChange(this);
    notifyLinks(wholeSet ? Change::WholeSet : Change::Record);
}

// A link may detach itself, or another one, while being told.
void TDataSource::notifyLinks(Change change)
{
    for (TDataLink *link : std::vector<TDataLink *>(m_links)) {
        if (std::find(m_links.begin(), m_links.end(), link) == m_links.end())
            continue;
        switch (change) {
        case Change::Active: link->ActiveChanged(); break;
        case Change::WholeSet: link->DataSetChanged(); break;
        case Change::Record: link->RecordChanged(); break;
        }
    }
}

TDataLink::~TDataLink()
{
    if (m_dataSource)
        std::erase(m_dataSource->m_links, this);
}

void TDataLink::SetDataSource(TDataSource *dataSource)
{
    if (dataSource == m_dataSource)
        return;
    if (m_dataSource)
        std::erase(m_dataSource->m_links, this);
    m_dataSource = dataSource;
    if (m_dataSource)
        m_dataSource->m_links.push_back(this);
    // Called after the lists are updated, so the link already sees its new source, or none.
    ActiveChanged();
}
