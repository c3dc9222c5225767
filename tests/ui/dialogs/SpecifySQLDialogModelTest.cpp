// The Specify SQL model over a step's ODBC profile and over a profile handed in.
#include "ui/dialogs/DialogTestSupport.h"
#include "ui/dialogs/SpecifySQLDialogModel.h"

#include "basekit/UniversalPath.h"
#include "bridgekit/SpecifySQLInteropWindow.h"
#include "ui/dialogs/ModalDialogs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <vector>

using Quarn::DBError;
using Quarn::OVODBCConnProfile;
using Quarn::unistring;

namespace {

/// Steps' profiles kept by step id; every calculation works out to the
/// text the test sets.
class FakeSQLHost : public ISpecifySQLHost {
public:
    // A step id without an entry stands for a step that has no ODBC profile yet.
    std::map<int16_t, OVODBCConnProfile> profiles;
    // Returned for any calculation, whatever its text, so a test sets the outcome without
    // evaluating anything.
    unistring solved;
    unistring edited;
    // False plays a cancelled editor: the calculation passed in is left as it was.
    bool editAccepted{true};
    int32_t connectError{0};
    int32_t chooseError{0};
    // Error codes in the order they were reported; tests compare the whole list, so an extra
    // report fails them too.
    std::vector<int32_t> reported;
    // The flags the profile carried at the latest Connect, which may differ from those the test
    // gave it.
    uint32_t connectedFlags{0};

    bool ReadStepProfile(const Quarn::ScriptStep& step, OVODBCConnProfile& profile) override {
        const auto found = profiles.find(step.GetStepID());
        if (found == profiles.end()) return false;
        // The caller gets a copy. Changes to it reach the map only through WriteStepProfile.
        profile = found->second;
        return true;
    }
    void WriteStepProfile(Quarn::ScriptStep& step, const OVODBCConnProfile& profile) override {
        profiles[step.GetStepID()] = profile;
    }
    unistring SolveCalculation(const unistring&) override { return solved; }
    bool EditCalculation(unistring& calculation) override {
        if (editAccepted) calculation = edited;
        return editAccepted;
    }
    DBError Connect(OVODBCConnProfile& profile) override {
        // Noted before the result is made, so the flags can be checked after a failed connection
        // too.
        connectedFlags = profile.GetFlags();
        return DBError(connectError);
    }
    DBError ChooseDataSourceForStep(Quarn::ScriptStep& step) override {
        // A failed choice leaves the step's profile untouched; a successful one creates the entry
        // if the step had none.
        if (chooseError == 0) profiles[step.GetStepID()].SetDataSourceName(u"Chosen");
        return DBError(chooseError);
    }
    void Report(const DBError& error) override { reported.push_back(error.GetError()); }
};

TEST(SpecifySQLDialogModel, AStepsQueryIsReadAndWrittenAsTextOrCalculation) {
    FakeSQLHost host;
    Quarn::ScriptStep step(117);
    ProSpecifySQLModel model(host, step);
    EXPECT_FALSE(model.IsDirect());
    bool calculated = true;
    unistring source, query;
    EXPECT_FALSE(model.GetQuery(calculated, source, query)); // no ODBC profile yet

    OVODBCConnProfile stored;
    stored.SetDataSourceName(u"Sales");
    stored.SetQueryKind(OVODBCConnProfile::kQueryCalculated);
    stored.SetODBCCalcString(u"\"SELECT * FROM \" & Table");
    host.profiles[117] = stored;
    // The same model failed a moment ago and now succeeds, so it asks the host on each call and
    // does not remember that there was no profile.
    ASSERT_TRUE(model.GetQuery(calculated, source, query));
    EXPECT_TRUE(calculated);
    EXPECT_EQ(source, u"Sales");
    EXPECT_EQ(query, u"\"SELECT * FROM \" & Table");

    // A new calculation from the editor is what a calculated query keeps.
    host.edited = u"\"SELECT 1\"";
    unistring calculation;
    // The model remembers the accepted calculation as well as handing it out, because the SetQuery
    // call that follows does not pass it.
    ASSERT_TRUE(model.SpecifyQueryCalculation(calculation));
    // For a calculated query the text argument is dropped: the profile ends with the editor's
    // calculation and an empty query text.
    EXPECT_TRUE(model.SetQuery(OVODBCConnProfile::kQueryCalculated, 0, u"ignored"));
    EXPECT_EQ(host.profiles[117].GetODBCCalcString(), u"\"SELECT 1\"");
    EXPECT_EQ(host.profiles[117].GetQuery(), u"");
    // A text query keeps the text.
    EXPECT_TRUE(model.SetQuery(OVODBCConnProfile::kQueryText, 0, u"SELECT 2"));
    EXPECT_EQ(host.profiles[117].GetQueryKind(), OVODBCConnProfile::kQueryText);
    EXPECT_EQ(host.profiles[117].GetQuery(), u"SELECT 2");
    // A cancelled editor changes nothing.
    host.editAccepted = false;
    EXPECT_FALSE(model.SpecifyQueryCalculation(calculation));
    // The variable still holds the calculation accepted earlier, as the cancelled editor wrote
    // nothing to it.
    EXPECT_EQ(calculation, u"\"SELECT 1\"");

    struct Case {
        int32_t error;
        bool chosen;
    };
    // On error 100 the caller gets false and an empty name, and the model reports the error
    // itself. Success reports nothing, which is why the list below holds a single 100.
    for (const Case c : {Case{0, true}, Case{100, false}}) {
        host.chooseError = c.error;
        unistring chosen;
        EXPECT_EQ(model.ChooseDataSource(chosen), c.chosen);
        EXPECT_EQ(chosen, c.chosen ? u"Chosen" : u"");
    }
    EXPECT_EQ(host.reported, std::vector<int32_t>{100});
    EXPECT_TRUE(model.Confirm()); // a step's query is checked when it runs
}

TEST(SpecifySQLDialogModel, AProfileHandedInIsEditedInPlaceAndMustConnect) {
    FakeSQLHost host;
    OVODBCConnProfile profile;
    profile.SetDataSourceName(u"Sales");
    // The sum is 545. Taking out 32 and 512 leaves 1, and adding 8, 16 and 64 gives the 89 that
    // Connect must see.
    profile.SetFlags(32 | 512 | 1, 0);
    profile.SetQueryKind(OVODBCConnProfile::kQueryCalculated);
    // Each line ends in U+2029, the last one included, so the conversion is checked in the middle
    // and at the end of the text.
    host.solved = u"SELECT a\u2029FROM b\u2029";
    ProSpecifySQLModel model(host, profile);
    EXPECT_TRUE(model.IsDirect());
    bool calculated = false;
    unistring source, query;
    // For a profile handed in, false does not mean that nothing was found: source and query are
    // filled all the same. Callers must not skip them on this result.
    EXPECT_FALSE(model.GetQuery(calculated, source, query));
    EXPECT_EQ(source, u"Sales");
    EXPECT_EQ(query, u"SELECT a\rFROM b\r"); // paragraph separators become returns

    EXPECT_TRUE(model.SetQuery(OVODBCConnProfile::kQueryText, 0, u"SELECT c"));
    // No write through the host is involved; the caller's own profile object has changed.
    EXPECT_EQ(profile.GetQuery(), u"SELECT c");
    EXPECT_EQ(model.GetDirectQuery(), u"SELECT c");

    struct Case {
        int32_t error;
        bool confirmed;
    };
    // Confirm and ChooseDataSource each connect, and each reports its own failure. One failing
    // case therefore leaves 1011 in the list twice. On success ChooseDataSource hands back the
    // name the profile already had.
    for (const Case c : {Case{0, true}, Case{1011, false}}) {
        host.connectError = c.error;
        EXPECT_EQ(model.Confirm(), c.confirmed);
        unistring chosen;
        EXPECT_EQ(model.ChooseDataSource(chosen), c.confirmed);
        EXPECT_EQ(chosen, c.confirmed ? u"Sales" : u"");
    }
    // Opened with its own flags but 32 and 512, and with 8, 16 and 64.
    EXPECT_EQ(host.connectedFlags, uint32_t{1 | 8 | 16 | 64});
    EXPECT_EQ(host.reported, (std::vector<int32_t>{1011, 1011}));
}

class SpecifySQLWindow : public DialogTest::Fixture {
protected:
    void SetUp() override {
        DialogTest::Fixture::SetUp();
        UseBuiltModule();
    }
    static int Run(ProSpecifySQLModel& model, const Testing::Answer& answer) {
        // The answer has to be waiting before DoModal, which returns only once the window has
        // ended.
        Testing::ScriptedUser::Queue(answer);
        ModalDialogUIInteropWrapperWin ui(new SpecifySQLInteropWindow(&model));
        return ui.DoModal();
    }
};

// The window over a step's source: the text typed is the query the step
// keeps; a calculated query keeps its calculation; Cancel changes nothing.
TEST_F(SpecifySQLWindow, AStepsQueryIsEditedInTheWindow) {
    FakeSQLHost host;
    Quarn::ScriptStep step(117);
    OVODBCConnProfile stored;
    stored.SetDataSourceName(u"Sales");
    stored.SetQuery(u"SELECT 1");
    host.profiles[117] = stored;
    ProSpecifySQLModel model(host, step);
    // Text is typed into item 107 and then cancelled, so this fails if the window writes to the
    // step before it is confirmed.
    EXPECT_EQ(Run(model, Testing::Answer::Button(2).SetItem(107, u"DELETE FROM Sales")), 2);
    EXPECT_EQ(LastShown().shown.id, int(SpecifySQLInteropWindow::kTemplate));
    EXPECT_EQ(host.profiles[117].GetQuery(), u"SELECT 1");
    // The same model is opened again after the cancelled run, and only the text typed this time
    // may reach the step.
    EXPECT_EQ(Run(model, Testing::Answer::Button(1).SetItem(107, u"UPDATE Sales SET a = 1")), 1);
    EXPECT_EQ(host.profiles[117].GetQueryKind(), OVODBCConnProfile::kQueryText);
    EXPECT_EQ(host.profiles[117].GetQuery(), u"UPDATE Sales SET a = 1");

    // Changed behind the model's back. The next run has to read the profile afresh, or it would
    // write the earlier text query over the calculation.
    host.profiles[117].SetQueryKind(OVODBCConnProfile::kQueryCalculated);
    host.profiles[117].SetODBCCalcString(u"\"SELECT \" & 2");
    // Nothing is typed here: OK on an untouched window must not turn the calculation into plain
    // text.
    EXPECT_EQ(Run(model, Testing::Answer::Button(1)), 1);
    EXPECT_EQ(host.profiles[117].GetQueryKind(), OVODBCConnProfile::kQueryCalculated);
    EXPECT_EQ(host.profiles[117].GetODBCCalcString(), u"\"SELECT \" & 2");
}

// A connection handed in: its query worked out is shown as text to run, and
// what the user leaves there is handed out.
TEST_F(SpecifySQLWindow, AConnectionHandedInShowsItsQueryAsText) {
    FakeSQLHost host;
    host.solved = u"INSERT INTO Reminders VALUES ('made')";
    OVODBCConnProfile profile;
    profile.SetDataSourceName(u"Sales");
    profile.SetQueryKind(OVODBCConnProfile::kQueryCalculated);
    ProSpecifySQLModel model(host, profile);
    // Item 107 is not answered, so the text handed out is the one the window was opened with.
    EXPECT_EQ(Run(model, Testing::Answer::Button(1)), 1);
    EXPECT_EQ(model.GetDirectQuery(), u"INSERT INTO Reminders VALUES ('made')");
    // Confirming replaces the calculated kind, since what is kept now is the result of the
    // calculation.
    EXPECT_EQ(profile.GetQueryKind(), OVODBCConnProfile::kQueryText);
}

} // namespace
