/*
 * Checks how a TDataSource passes on what happens to its data set. A RecordingLink on the source
 * writes down what it is told with the set's state at that moment, and the tests compare the list
 * with the expected order while the set is loaded, moved, closed, exchanged or deleted. The
 * source's own events are checked in the same way. Notices arrive inside the call that causes
 * them, so a list can be compared right after it.
 */
#include "DBClient.h"
#include "PacketBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using PacketBuilder::Null;

namespace {

// Records what a data link hears, with the state the set is in at that moment.
class RecordingLink : public TDataLink
{
public:
    QStringList heard;
    std::function<void()> onActiveChanged;

protected:
    void ActiveChanged() override
    {
        // The entry is written before the callback runs, so notices that the callback sets off
        // come after it in the list.
        heard << (Active() ? QStringLiteral("active:open") : QStringLiteral("active:closed"));
        if (onActiveChanged)
            onActiveChanged();
    }
    void DataSetChanged() override { heard << QStringLiteral("rows:%1").arg(DataSet()->RecordCount()); }
    void RecordChanged() override { heard << QStringLiteral("record:%1").arg(DataSet()->RecNo()); }
};

class DataSourceTest : public ::testing::Test
{
protected:
    DataSourceTest()
    {
        auto *nome = new TStringField(set);
        nome->SetFieldName(QStringLiteral("NOME"));
        source->SetDataSet(set);
    }

    void loadRows(int count)
    {
        PacketBuilder::Rows rows;
        for (int i = 0; i < count; ++i)
            rows.push_back({QByteArray::number(i)});
        set->SetData(Variant(PacketBuilder::build({{"NOME", Wire::DataPacket::ColumnKind::String, 10}}, rows)));
    }

    TComponent owner{nullptr};
    TClientDataSet *set = new TClientDataSet(&owner);
    TDataSource *source = new TDataSource(&owner);
};

} // namespace

TEST_F(DataSourceTest, LinksHearOpeningNewRowsMovesAndClosing)
{
    RecordingLink link;
    link.SetDataSource(source);
    loadRows(3);
    set->Next();
    set->Last();
    loadRows(2);
    set->Close();
    // Attaching reports the closed set first. Loading into an open set is told as a close and an
    // opening, which is why the second load gives three entries.
    EXPECT_EQ(link.heard, (QStringList{"active:closed", "active:open", "rows:3", "record:2", "record:3",
                                       "active:closed", "active:open", "rows:2", "active:closed"}));
}

TEST_F(DataSourceTest, EventsFireSynchronouslyWithTheSourceAsSender)
{
    QStringList fired;
    source->OnStateChange = [&](TObject *sender) {
        EXPECT_EQ(sender, source);
        fired << QStringLiteral("state:%1").arg(source->State() == dsBrowse ? "browse" : "inactive");
    };
    source->OnDataChange = [&](TObject *sender) {
        EXPECT_EQ(sender, source);
        fired << QStringLiteral("data:%1").arg(set->RecNo());
    };
    loadRows(2);
    set->Next();
    set->Next();
    set->Close();
    // The second Next finds no third record and fires nothing, so two rows give data:1 and data:2
    // only. Closing fires the state event without a data event.
    EXPECT_EQ(fired, (QStringList{"state:browse", "data:1", "data:2", "state:inactive"}));
}

TEST_F(DataSourceTest, PointingAtAnotherSetTellsLinksAndStateChange)
{
    loadRows(1);
    RecordingLink link;
    link.SetDataSource(source);
    int stateChanges = 0;
    source->OnStateChange = [&](TObject *) { ++stateChanges; };
    auto *closedSet = new TClientDataSet(&owner);
    source->SetDataSet(closedSet);
    EXPECT_EQ(stateChanges, 1);
    EXPECT_EQ(link.heard, (QStringList{"active:open", "active:closed"}));
    loadRows(4);
    EXPECT_EQ(link.heard.size(), 2) << "the old set no longer reaches the source";
}

TEST_F(DataSourceTest, ALinkMayDetachItselfAndOthersWhileBeingTold)
{
    RecordingLink first, second;
    first.SetDataSource(source);
    second.SetDataSource(source);
    // Detaching calls ActiveChanged again from inside the first notice, so this callback also runs
    // nested. Detaching a link that has no source any more adds no entry, and the second link is
    // gone before its opening notice could reach it.
    first.onActiveChanged = [&] {
        first.SetDataSource(nullptr);
        second.SetDataSource(nullptr);
    };
    first.heard.clear();
    second.heard.clear();
    loadRows(1);
    EXPECT_EQ(first.heard, (QStringList{"active:open", "active:closed"}));
    EXPECT_EQ(second.heard, QStringList{"active:closed"}) << "only its own detaching";
}

TEST_F(DataSourceTest, DestroyingEitherEndLeavesTheOtherSafe)
{
    auto link = std::make_unique<RecordingLink>();
    link->SetDataSource(source);
    loadRows(2);
    link->heard.clear();
    // The set goes first and the source next: each deletion has to clear the pointers the
    // survivors hold, as the link is still asked for both afterwards.
    delete set;
    EXPECT_EQ(source->DataSet(), nullptr);
    EXPECT_EQ(source->State(), dsInactive);
    EXPECT_EQ(link->heard, QStringList{"active:closed"});
    delete source;
    EXPECT_EQ(link->DataSource(), nullptr);
    EXPECT_EQ(link->DataSet(), nullptr);
    link.reset();
}

TEST_F(DataSourceTest, ASetDestroyedWithItsFieldsAndLinksStillAttached)
{
    auto *other = new TClientDataSet(&owner);
    auto *field = new TFloatField(other);
    field->SetName(QStringLiteral("campo"));
    RecordingLink link;
    auto *otherSource = new TDataSource(&owner);
    otherSource->SetDataSet(other);
    link.SetDataSource(otherSource);
    delete other;
    EXPECT_EQ(otherSource->DataSet(), nullptr);
    EXPECT_FALSE(link.Active());
}
