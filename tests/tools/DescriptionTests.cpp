/*
 * Checks the readers of the text a solution is built from: its description, its CSV records and
 * the style lines of its theme. The solution tests alter one good text, put it through Parse and
 * look at the structures or the problems that come back. The record tests collect the problems of
 * parsing and of checking against a table in one list. The theme tests apply lines to a ThemeDef
 * and look the values up by component, state and property. Many expected problems name a line of
 * the good text, so adding a line there moves them.
 */
#include "ovbuild/RecordTable.h"
#include "ovbuild/SolutionDescription.h"
#include "ovbuild/ThemeDescription.h"
#include "ovengine/OVXMLStepSource.h"
#include "ovengine/ScriptStep.h"
#include "ovengine/ThemeDef.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace ovbuild;

// A small solution that reads without a problem; each malformed case below
// changes one line of it or adds one.
constexpr const char* kGoodSolution = R"(# a comment line
table People
    field Name text
    field "Born On" date
occurrence People table=People
valuelist Kinds
    value "Friend \"close\""
account Admin access=full autologin
layout Card occurrence=People view=form width=300
    part header height=40
    part body height=100
    text "Name" at=10,50 size=80,20
    field Name at=100,50 size=150,20
script Start
    step "Go to Layout" Card
    step "Go to Record/Request/Page" First
records People file=people.csv
)";

// An empty result means that the text was read without a problem, which is how the tests below ask
// for success. The solution is handed over whether or not there were problems, so a caller that
// goes on to index into it first asserts that the list is empty.
std::vector<std::string> Parse(const std::string& text, Solution* solution = nullptr) {
    std::vector<std::string> problems;
    Solution parsed = ParseSolution("sol.txt", text, problems);
    if (solution) *solution = std::move(parsed);
    return problems;
}

TEST(SolutionDescription, AnAccountsPasswordIsGivenOnlyAsItsHashInTheStoredForm) {
    std::string text = kGoodSolution;
    // Only this part of the account's line is replaced, and the line count stays the same. The
    // hash is 62 zeros and "ff", 64 hex digits in all, so that its last byte can be recognised at
    // the end of the stored form.
    const std::string account = "account Admin access=full autologin";
    text.replace(text.find(account), account.size(),
                 account + " hash=pbkdf2-sha256:100000:000102030405060708090a0b0c0d0e0f:" +
                     std::string(62, '0') + "ff");
    Solution solution;
    ASSERT_EQ(Parse(text, &solution), std::vector<std::string>{});
    const std::vector<uint8_t>& stored = solution.accounts[0].passwordHash;
    // The stored form is one leading byte, four for the rounds, sixteen of salt and thirty-two of
    // hash: 1 + 4 + 16 + 32 = 53. The rounds stand with the high byte first, 100000 being
    // 0x000186A0, and the next two bytes expected, 00 and 01, are the first two of the salt.
    ASSERT_EQ(stored.size(), 53u);
    EXPECT_EQ(std::vector<uint8_t>(stored.begin(), stored.begin() + 7),
              (std::vector<uint8_t>{1, 0x00, 0x01, 0x86, 0xA0, 0x00, 0x01}));
    EXPECT_EQ(stored.back(), 0xFF);
}

// Begins with the unchanged good text and then reads several variants of it. Each variant is a
// separate copy with one line lengthened or replaced, so a setting tested in one does not show up
// in another, and `solution` keeps the plain values to compare with.
TEST(SolutionDescription, ReadsBlocksQuotesAndPlacesInOrder) {
    Solution solution;
    ASSERT_EQ(Parse(kGoodSolution, &solution), std::vector<std::string>{});
    ASSERT_EQ(solution.tables.size(), 1u);
    ASSERT_EQ(solution.tables[0].fields.size(), 2u);
    EXPECT_EQ(solution.tables[0].fields[1].name, "Born On");
    EXPECT_EQ(solution.tables[0].fields[1].dataType, 3);
    EXPECT_EQ(solution.valueLists[0].values, std::vector<std::string>{"Friend \"close\""});
    // A value list with values of its own names no field; the other kind, given by field=, is met
    // among the malformed lines.
    EXPECT_EQ(solution.valueLists[0].field, "");
    EXPECT_TRUE(solution.accounts[0].fullAccess);
    EXPECT_TRUE(solution.accounts[0].autoLogin);

    const LayoutDef& layout = solution.layouts[0];
    EXPECT_EQ(layout.width, 300);
    EXPECT_FALSE(layout.ruler) << "no text ruler unless asked for";
    ASSERT_EQ(layout.parts.size(), 2u);
    EXPECT_EQ(layout.parts[1].type, 4);
    ASSERT_EQ(layout.objects.size(), 2u);
    EXPECT_EQ(layout.objects[1].anchors, 0u) << "no anchors given: the object stays";
    EXPECT_EQ(layout.objects[1].kind, ObjectDef::Kind::kField);
    EXPECT_EQ(layout.objects[1].field, "Name");
    EXPECT_EQ(layout.objects[1].left, 100);
    EXPECT_EQ(layout.objects[1].top, 50);
    EXPECT_EQ(layout.objects[1].width, 150);
    // Lines count from 1 and the comment at the top counts too, which makes the layout's field the
    // thirteenth. Problems are reported with this same origin.
    EXPECT_EQ(layout.objects[1].origin.line, 13);

    std::string ruled = kGoodSolution;
    const std::string card = "layout Card occurrence=People view=form width=300";
    // An option is added by writing the line's text back with a word after it, so everything else
    // about the layout stays the same and only the ruler can differ.
    ruled.replace(ruled.find(card), card.size(), card + " ruler");
    Solution withRuler;
    ASSERT_EQ(Parse(ruled, &withRuler), std::vector<std::string>{});
    EXPECT_TRUE(withRuler.layouts[0].ruler);

    std::string anchored = kGoodSolution;
    const std::string field = "    field Name at=100,50 size=150,20";
    // The sides are named in another order than the constants below. They are kept as bits joined
    // together, so the order has no effect, and the bottom side, which is not named, must not be
    // set.
    anchored.replace(anchored.find(field), field.size(), field + " anchors=right,top,left");
    Solution stretched;
    ASSERT_EQ(Parse(anchored, &stretched), std::vector<std::string>{});
    EXPECT_EQ(stretched.layouts[0].objects[1].anchors,
              ObjectDef::kAnchorLeft | ObjectDef::kAnchorTop | ObjectDef::kAnchorRight);
    EXPECT_FALSE(stretched.layouts[0].objects[1].quickFind);

    std::string badged = kGoodSolution;
    // Adds several settings to the one field. The triggers are pairs separated by semicolons. The
    // second names "start" while the script is "Start": it is accepted, so script names are
    // matched without regard to case, and it is kept as it was written.
    badged.replace(badged.find(field), field.size(),
                   field + R"( quickfind tooltip="Name & 1" triggers="1:Start;5:start" format="greater:a:b:#FFE0A0" display=calendar)");
    Solution settings;
    ASSERT_EQ(Parse(badged, &settings), std::vector<std::string>{});
    const ObjectDef& badgedField = settings.layouts[0].objects[1];
    EXPECT_TRUE(badgedField.quickFind);
    EXPECT_EQ(badgedField.tooltip, "Name & 1");
    EXPECT_EQ(badgedField.triggers, (std::vector<std::pair<int32_t, std::string>>{{1, "Start"}, {5, "start"}}));
    ASSERT_EQ(badgedField.formats.size(), 1u);
    EXPECT_EQ(badgedField.formats[0].test, 4) << "greater";
    EXPECT_EQ(badgedField.formats[0].value, "a:b") << "the value runs to the last colon";
    EXPECT_EQ(badgedField.display, 5) << "a drop-down calendar";
    // The field without display= is looked up in the first, unchanged solution, to show that 0 is
    // what a field gets when nothing is said.
    EXPECT_EQ(solution.layouts[0].objects[1].display, 0) << "an edit box";

    ASSERT_EQ(solution.scripts[0].steps.size(), 2u);
    EXPECT_EQ(solution.scripts[0].steps[0].stepId, 6);
    EXPECT_EQ(solution.scripts[0].steps[0].parameter, "Card");
    EXPECT_EQ(solution.scripts[0].steps[1].stepId, 16);
    EXPECT_EQ(solution.scripts[0].steps[1].value, 1) << "First";
    EXPECT_EQ(solution.records[0].file, "people.csv");

    // Steps with their options.
    std::string scripted = kGoodSolution;
    const std::string last = "    step \"Go to Record/Request/Page\" First";
    // The script's last step is replaced by eleven others. "Go to Layout" stays in front as step
    // 0, so the new ones have the indexes 1 to 11 and the total is 12.
    scripted.replace(
        scripted.find(last), last.size(),
        "    step \"Perform Find\" find=\"Name:=Ann;Born On:2001\"\n"
        "    step \"Sort Records\" sort=\"Born On:descending;Name\"\n"
        "    step \"Set Variable\" name=$n calc=\"Name & 1\"\n"
        "    step \"Show Custom Dialog\" calc=\"\\\"Title\\\"\" message=$n button=\"\\\"OK\\\"\"\n"
        "    step \"Go to Record/Request/Page\" Next exit\n"
        "    step \"Perform Script\" Start calc=2\n"
        "    step \"Save Records as Excel\" calc=\"\\\"Found\\\"\" file=\"out.xlsx;file:/tmp/out.xlsx\" nodialog nofieldnames\n"
        "    step \"Print\" nodialog print=current\n"
        "    step \"Find Matching Records\" Constrain field=Name\n"
        "    step \"Import Records\" xmlfile=\"a.xml;file:/tmp/b.xml\" xslcalc=\"\\\"https://h/\\\" & Name\" nodialog\n"
        "    step \"Perform Find/Replace\" \"Replace All\" calc=\"\\\"St.\\\"\" replace=Name direction=all "
        "fields=current wholewords nodialog");
    Solution withOptions;
    ASSERT_EQ(Parse(scripted, &withOptions), std::vector<std::string>{});
    const std::vector<StepDef>& steps = withOptions.scripts[0].steps;
    ASSERT_EQ(steps.size(), 12u);
    // A criterion is parted from its field at the colon, and the rest is kept with its operator:
    // "Name:=Ann" gives "Name" and "=Ann". In the sort order the flag means descending, so "Name"
    // without a direction gets false.
    EXPECT_EQ(steps[1].criteria,
              (std::vector<std::pair<std::string, std::string>>{{"Name", "=Ann"}, {"Born On", "2001"}}));
    EXPECT_EQ(steps[2].sortLevels,
              (std::vector<std::pair<std::string, bool>>{{"Born On", true}, {"Name", false}}));
    EXPECT_EQ(steps[3].variable, "$n");
    // Calculations beyond a step's main one are kept with a number that tells their place. The
    // variable's value has place 1; in the custom dialog the title is the main calculation, the
    // message has place 1 and the first button place 5.
    EXPECT_EQ(steps[3].calcs, (std::vector<std::pair<int, std::string>>{{1, "Name & 1"}}));
    EXPECT_EQ(steps[4].calc, "\"Title\"");
    EXPECT_EQ(steps[4].calcs, (std::vector<std::pair<int, std::string>>{{1, "$n"}, {5, "\"OK\""}}));
    // "Next" is kept as the value 4, as "First" is kept as 1 in the good solution, while the word
    // exit becomes a flag and leaves the value alone.
    EXPECT_EQ(steps[5].value, 4);
    EXPECT_EQ(steps[5].flags, Quarn::ScriptStep::kExitAfterLast);
    // Perform Script keeps the name of the script it calls in the same member that holds the
    // variable's name for Set Variable; its parameter is the main calculation.
    EXPECT_EQ(steps[6].variable, "Start");
    EXPECT_EQ(steps[6].calc, "2");
    EXPECT_EQ(steps[7].stepId, 143);
    EXPECT_EQ(steps[7].calc, "\"Found\"");
    // The list of files is written with semicolons and kept with "\r" between the paths, the
    // separator the file lists of an import step use as well.
    EXPECT_EQ(steps[7].paths, "out.xlsx\rfile:/tmp/out.xlsx");
    EXPECT_EQ(steps[7].values, (std::map<uint16_t, int32_t>{{0, 1}}));
    EXPECT_EQ(steps[7].flags, 32u | Quarn::ScriptStep::kNoDialog | 0x2000000u);
    // print=current sets the type 2 and also marks the step as having its own options, a flag that
    // nodialog alone does not bring: the Perform Find/Replace step at the end has nodialog and
    // expects only kNoDialog.
    EXPECT_EQ(steps[8].printType, 2);
    EXPECT_EQ(steps[8].flags, Quarn::ScriptStep::kNoDialog | Quarn::ScriptStep::kOwnOptions);
    EXPECT_EQ(steps[9].stepId, Quarn::ScriptStepID::kFindMatchingRecords);
    EXPECT_EQ(steps[9].value, Quarn::ScriptStep::kMatchConstrain);
    EXPECT_EQ(steps[9].field, "Name");
    EXPECT_EQ(steps[10].paths, "a.xml\rfile:/tmp/b.xml");
    // All three places are filled although the line gives one formula. The style sheet's formula
    // has place 2; places 1 and 3 are kept as empty texts. Among the values, the XML kind is 1 for
    // the file list and the style sheet kind is 3 for the calculation.
    EXPECT_EQ(steps[10].calcs,
              (std::vector<std::pair<int, std::string>>{{1, ""}, {2, "\"https://h/\" & Name"}, {3, ""}}));
    EXPECT_EQ(steps[10].values, (std::map<uint16_t, int32_t>{{Quarn::XMLStepSource::kSourceValue, 2},
                                                             {Quarn::XMLStepSource::kXMLKindValue, 1},
                                                             {Quarn::XMLStepSource::kXSLKindValue, 3}}));
    // Only the two named flags are compared, so the step may carry others without failing the
    // test.
    EXPECT_EQ(steps[10].flags & (Quarn::ScriptStep::kNoDialog | Quarn::ScriptStep::kOwnOptions),
              Quarn::ScriptStep::kNoDialog | Quarn::ScriptStep::kOwnOptions);
    // Operation, direction, record scope, field scope, whole words, match case.
    EXPECT_EQ(steps[11].stepId, 128);
    EXPECT_EQ(steps[11].calc, "\"St.\"");
    EXPECT_EQ(steps[11].calcs, (std::vector<std::pair<int, std::string>>{{1, "Name"}}));
    // From the line, in the order given above: "Replace All" is 3, direction=all is 2, records= is
    // left out and gives 0, fields=current is 1, wholewords is 1, and matchcase is left out and
    // gives 0. The settings left out are stored as well, so the map has six entries.
    EXPECT_EQ(steps[11].values, (std::map<uint16_t, int32_t>{{0, 3}, {1, 2}, {2, 0}, {3, 1}, {4, 1}, {5, 0}}));
    EXPECT_EQ(steps[11].flags, Quarn::ScriptStep::kNoDialog);
}

// Each row breaks the good solution in one place and expects a problem that names the right line.
// A new rule of the reader needs a row here, and a new line in the good solution means going
// through all the expected places after it.
TEST(SolutionDescription, EveryMalformedLineIsReportedWithItsLine) {
    struct Case {
        const char* replace; // a line of the good solution, or "" to add at the end
        const char* with;
        // The beginning of the first problem. A row may stop short of the full text, as
        // "sol.txt:8: hash= needs" does, when the rest is covered by another row.
        const char* expected;
    };
    // The places in the layout rows follow from the good solution: the header covers 0 to 40 and
    // the body 40 to 140, and the layout is 300 wide. A field at top 30 with height 20 ends at 50
    // and so crosses from the header into the body; one at left 200 with width 150 ends at 350,
    // beyond the width. A group from 10 with width 60 ends at 70, short of the text that ends at
    // 90.
    const Case cases[] = {
        {"    field Name text", "    field Name blob", "sol.txt:3: unknown field type \"blob\""},
        {"    field \"Born On\" date", "    summary Count tally of=Name", "sol.txt:4: unknown summary \"tally\""},
        {"    field \"Born On\" date", "    summary Count count of=Nome",
         "sol.txt:4: no field \"Nome\" in \"People\""},
        {"    field \"Born On\" date", "    summary Count minimum of=Name running",
         "sol.txt:4: only a total or a count runs"},
        {"    field Name text", "field Name text", "sol.txt:3: \"field\" does not belong in the top level"},
        // A looked-up field copies through a relationship from its table's first occurrence.
        {"    field \"Born On\" date", "    field Friend text lookup=People", "sol.txt:4: lookup= names <occurrence>::<field>"},
        {"    field \"Born On\" date", "    field Friend text lookup=Others::Name",
         "sol.txt:4: no table occurrence \"Others\" to look up from"},
        {"    field \"Born On\" date", "    field Friend text lookup=People::Nome",
         "sol.txt:4: no field \"Nome\" in \"People\""},
        {"    field \"Born On\" date", "    field Friend text lookup=People::Name",
         "sol.txt:4: no relationship from \"People\"'s first table occurrence to \"People\""},
        {"    field \"Born On\" date", "    field Friend text lookup=People::Name nomatch=nearest",
         "sol.txt:4: unknown nomatch \"nearest\" (use keep, lower, higher or constant)"},
        {"    field \"Born On\" date", "    field Friend text lookup=People::Name nomatch=constant",
         "sol.txt:4: constant= goes with nomatch=constant"},
        {"    field \"Born On\" date", "    field Friend text nomatch=lower",
         "sol.txt:4: nomatch=, constant= and skipempty belong to a field with lookup="},
        {"    field Name text", "    value Name", "sol.txt:3: \"value\" does not belong in a table"},
        {"    value \"Friend \\\"close\\\"\"", "    value \"Friend",
         "sol.txt:7: a quoted text without its closing"},
        {"account Admin access=full autologin", "account Admin access=some", "sol.txt:8: unknown access"},
        {"account Admin access=full autologin", "account Admin", "sol.txt:8: \"account\" needs access="},
        {"account Admin access=full autologin", "account Admin access=full noaccess=People",
         "sol.txt:8: noaccess= is for a data-entry account"},
        {"account Admin access=full autologin", "account Admin access=dataentry noaccess=Nowhere",
         "sol.txt:8: no layout \"Nowhere\""},
        {"account Admin access=full autologin", "account Admin access=full password=x",
         "sol.txt:8: "
         "\"account\" takes no password="},
        {"account Admin access=full autologin", "account Admin access=full hash=sha1:100000:00:00",
         "sol.txt:8: hash= needs pbkdf2-sha256:<rounds>:<salt>:<hash>"},
        {"account Admin access=full autologin",
         "account Admin access=full hash=pbkdf2-sha256:100000:00112233445566778899aabbccddeeff:0011",
         "sol.txt:8: hash= needs"},
        {"account Admin access=full autologin",
         "account Admin access=full hash=pbkdf2-sha256:99:00112233445566778899aabbccddeeff:"
         "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
         "sol.txt:8: hash= needs"},
        {"account Admin access=full autologin",
         "account Admin access=full hash=pbkdf2-sha256:100000:00112233445566778899aabbccddeexx:"
         "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
         "sol.txt:8: hash= needs"},
        {"    part header height=40", "    part header height=-4",
         "sol.txt:10: height= needs a whole number"},
        {"    text \"Name\" at=10,50 size=80,20", "    text Name at=10,50 size=80",
         "sol.txt:12: size= needs"},
        {"    field Name at=100,50 size=150,20", "    field Name at=100,50 size=150,20 display=wheel",
         "sol.txt:13: unknown display \"wheel\" (use dropdown, calendar, popup, checkbox or radio)"},
        {"    field Name at=100,50 size=150,20", "    field Nome at=100,50 size=150,20",
         "sol.txt:13: the table \"People\" has no field \"Nome\""},
        {"    field Name at=100,50 size=150,20", "    field Name at=100,30 size=150,20",
         "sol.txt:13: the object does not lie within one part"},
        {"    field Name at=100,50 size=150,20", "    field Name at=200,50 size=150,20",
         "sol.txt:13: the object reaches beyond the layout's width"},
        {"    part header height=40", "    part footer height=40",
         "sol.txt:11: parts go header, body, subsummary, grandsummary, footer"},
        {"    part header height=40", "    part subsummary height=40",
         "sol.txt:10: a subsummary, and only a subsummary, names its field with by="},
        {"    part header height=40", "    part header height=40 by=Name",
         "sol.txt:10: a subsummary, and only a subsummary, names its field with by="},
        {"    step \"Go to Layout\" Card", "    step \"Go to Layout\" Nowhere",
         "sol.txt:15: no layout \"Nowhere\""},
        {"    step \"Go to Layout\" Card", "    step Jump", "sol.txt:15: unknown script step \"Jump\""},
        {"    step \"Go to Record/Request/Page\" First", "    step \"Go to Record/Request/Page\" Middle",
         "sol.txt:16: the step \"Go to Record/Request/Page\" goes to First"},
        {"    step \"Go to Record/Request/Page\" First", "    step \"Scroll Window\" Sideways",
         "sol.txt:16: the step \"Scroll Window\" goes to Home, End, Page Up, Page Down or To Selection"},
        {"    step \"Go to Layout\" Card", "    step \"Find Matching Records\" Narrow field=Name",
         "sol.txt:15: the step \"Find Matching Records\" is Replace, Constrain or Extend"},
        {"    step \"Go to Layout\" Card", "    step \"Sort Records\" sort=Nome:descending",
         "sol.txt:15: no field \"Nome\" for the script"},
        {"    step \"Go to Layout\" Card", "    step \"Perform Find\" find=Name",
         "sol.txt:15: find= takes \"<field>:<criterion>\""},
        {"    step \"Go to Layout\" Card", "    step \"Set Field\" calc=1",
         "sol.txt:15: the step \"Set Field\" needs field="},
        {"    step \"Go to Layout\" Card", "    step \"Show All Records\" calc=1",
         "sol.txt:15: the step \"Show All Records\" takes no calc="},
        {"    step \"Go to Layout\" Card", "    step \"Perform Script\" Elsewhere",
         "sol.txt:15: no script \"Elsewhere\""},
        {"    step \"Go to Layout\" Card", "    step \"Go to Layout\" Card exit",
         "sol.txt:15: only \"Go to Record/Request/Page\" takes exit"},
        {"    step \"Go to Layout\" Card", "    step \"Print\" print=everything",
         "sol.txt:15: print= is browsed, current or blank"},
        {"    step \"Go to Layout\" Card", "    step \"New Window\" Card style=floating",
         "sol.txt:15: style= is document, card"},
        {"    step \"Go to Layout\" Card", "    step \"Show All Records\" style=card",
         "sol.txt:15: the step \"Show All Records\" takes no style="},
        {"    step \"Go to Layout\" Card", "    step \"Import Records\" odbc=Orders",
         "sol.txt:15: the step \"Import Records\" needs odbc= and one of query= and querycalc="},
        {"    step \"Go to Layout\" Card", "    step \"Import Records\" odbc=Orders query=x querycalc=y",
         "sol.txt:15: the step \"Import Records\" needs odbc= and one of query= and querycalc="},
        {"    step \"Go to Layout\" Card", "    step \"Show All Records\" nodialog",
         "sol.txt:15: only \"Print\", \"Save Records as Excel\", \"Dial Phone\", \"Open URL\", \"Insert from URL\", "
         "\"Import Records\", \"Execute SQL\" and \"Perform Find/Replace\" take nodialog"},
        {"    step \"Go to Layout\" Card", "    step \"Perform Find/Replace\" \"Replace Some\" calc=1 replace=2",
         "sol.txt:15: the step \"Perform Find/Replace\" is Find Next, Replace & Find, Replace or Replace All"},
        {"    step \"Go to Layout\" Card", "    step \"Perform Find/Replace\" Replace calc=1",
         "sol.txt:15: the replacing operations need replace="},
        {"    step \"Go to Layout\" Card", "    step \"Perform Find/Replace\" \"Find Next\" replace=2",
         "sol.txt:15: the step \"Perform Find/Replace\" needs calc="},
        {"    step \"Go to Layout\" Card", "    step \"Perform Find/Replace\" \"Find Next\" calc=1 records=every",
         "sol.txt:15: records= is found, current"},
        {"    step \"Go to Layout\" Card", "    step \"Go to Record/Request/Page\" First matchcase",
         "sol.txt:15: only \"Perform Find/Replace\" takes wholewords and matchcase"},
        {"    step \"Go to Layout\" Card", "    step \"Execute SQL\" query=x",
         "sol.txt:15: the step \"Execute SQL\" needs odbc= and one of query= and querycalc="},
        {"    step \"Go to Layout\" Card", "    step \"Import Records\" xmlfile=a.xml xmlurl=http://h/a.xml",
         "sol.txt:15: the step \"Import Records\" takes one of xmlfile=, xmlurl= and xmlcalc=, at most one of "
         "xslfile=, xslurl= and xslcalc=, and no odbc="},
        {"    step \"Go to Layout\" Card", "    step \"Import Records\" xslfile=a.xsl",
         "sol.txt:15: the step \"Import Records\" takes one of xmlfile=, xmlurl= and xmlcalc=, at most one of "
         "xslfile=, xslurl= and xslcalc=, and no odbc="},
        {"records People file=people.csv", "records People file=../people.csv",
         "sol.txt:17: file= takes a file name"},
        {"occurrence People table=People", "occurrence People table=Persons",
         "sol.txt:5: no table \"Persons\""},
        {"", "table people\n    field X text", "sol.txt:18: a table \"people\" is already defined at line 2"},
        {"", "account Other access=full autologin", "sol.txt:18: only one account can log in automatically"},
        {"", "   \xFF", "sol.txt:18: the line is not UTF-8 text"},
        {"    field Name text", "    field Name text repetitions=0",
         "sol.txt:3: repetitions= needs a whole number from 1 to 32000"},
        {"    field Name at=100,50 size=150,20", "    field Name at=100,50 size=150,20 repetitions=2",
         "sol.txt:13: the field \"Name\" has only 1 repetition"},
        {"    field Name at=100,50 size=150,20", "    field Name at=100,50 size=150,20 repetitions=x",
         "sol.txt:13: repetitions= needs a whole number"},
        {"    field Name at=100,50 size=150,20", "    field Name at=100,50 size=150,20 anchors=left,middle",
         "sol.txt:13: anchors= takes sides from left, top, right, bottom"},
        {"    field Name at=100,50 size=150,20", "    field Name at=100,50 size=150,20 slide=down",
         "sol.txt:13: slide= takes up, left or up,left"},
        {"    field Name at=100,50 size=150,20", "    field Name at=100,50 size=150,20 slide=up,",
         "sol.txt:13: slide= takes up, left or up,left"},
        {"    text \"Name\" at=10,50 size=80,20", "    text \"Name\" at=10,50 size=80,20 anchors=right,right",
         "sol.txt:12: anchors= takes sides"},
        {"    text \"Name\" at=10,50 size=80,20", "    text \"Dear <<Nome>>\" at=10,50 size=80,20",
         "sol.txt:12: the text names no field of \"People\": <<Nome>>"},
        {"    text \"Name\" at=10,50 size=80,20", "    text \"Name\" at=10,50 size=80,20 group=Box",
         "sol.txt:12: no group \"Box\" above in the layout"},
        {"    text \"Name\" at=10,50 size=80,20",
         "    group Box at=10,45 size=60,30\n    text \"Name\" at=10,50 size=80,20 group=Box",
         "sol.txt:13: the object does not lie within its group \"Box\""},
        {"    text \"Name\" at=10,50 size=80,20",
         "    group Box at=10,45 size=90,30\n    group Box at=10,45 size=90,30",
         "sol.txt:13: the layout has a group \"Box\" already"},
        {"    part header height=40", "    part header height=40 alternate",
         "sol.txt:10: only the body takes alternate and currentrow"},
        {"    text \"Name\" at=10,50 size=80,20", "    text \"Name\" at=10,50 size=80,20 font=0",
         "sol.txt:12: \"0\" is no font size"},
        {"    field Name at=100,50 size=150,20", "    field Name at=100,50 size=150,20 align=middle",
         "sol.txt:13: \"middle\" is no alignment"},
        {"    field Name at=100,50 size=150,20", "    field Name at=100,50 size=150,20 color=red",
         "sol.txt:13: \"red\" is no colour"},
        {"    field Name at=100,50 size=150,20", "    field Name at=100,50 size=150,20 triggers=\"8:Start\"",
         "sol.txt:13: triggers= takes \"<event 1-7>:<script>\""},
        {"    field Name at=100,50 size=150,20",
         "    field Name at=100,50 size=150,20 triggers=\"1:Start;2\"", "sol.txt:13: triggers= takes"},
        {"    field Name at=100,50 size=150,20", "    field Name at=100,50 size=150,20 triggers=\"1:Stop\"",
         "sol.txt:13: no script \"Stop\" for the trigger"},
        {"    field Name at=100,50 size=150,20",
         "    field Name at=100,50 size=150,20 format=\"bigger:1:#FF0000\"", "sol.txt:13: format= takes"},
        {"    text \"Name\" at=10,50 size=80,20", "    text \"Name\" at=10,50 size=80,20 format=\"less:1\"",
         "sol.txt:12: format= takes"},
        {"    text \"Name\" at=10,50 size=80,20", "    portal People at=10,45 size=80,40 rows=0",
         "sol.txt:12: rows= needs a whole number from 1 to 100"},
        {"    text \"Name\" at=10,50 size=80,20", "    portal People at=10,45 size=80,40 rows=2",
         "sol.txt:12: the occurrence \"People\" is not related to \"People\""},
        {"    text \"Name\" at=10,50 size=80,20", "    portal Others at=10,45 size=80,40 rows=2",
         "sol.txt:12: no table occurrence \"Others\""},
        {"    text \"Name\" at=10,50 size=80,20", "    button Go at=10,50 size=80,20 script=Stop",
         "sol.txt:12: no script \"Stop\""},
        {"    text \"Name\" at=10,50 size=80,20", "    group Go at=10,50 size=80,20 script=Stop",
         "sol.txt:12: no script \"Stop\""},
        {"    text \"Name\" at=10,50 size=80,20", "    button Go at=10,50 size=80,20 script=Start iconat=left",
         "sol.txt:12: iconat= needs icon="},
        {"    text \"Name\" at=10,50 size=80,20",
         "    button Go at=10,50 size=80,20 script=Start icon=list iconat=behind",
         "sol.txt:12: unknown icon place \"behind\""},
        {"    text \"Name\" at=10,50 size=80,20", "    shape star at=10,50 size=80,20",
         "sol.txt:12: unknown shape \"star\""},
        {"    text \"Name\" at=10,50 size=80,20", "    shape oval at=10,50 size=80,20 rising",
         "sol.txt:12: only a line takes rising"},
        {"    text \"Name\" at=10,50 size=80,20", "    shape oval at=10,50 size=80,20 gradient=180,#FFFFFF",
         "sol.txt:12: write gradient=<angle 0 to 359>,#RRGGBB,#RRGGBB"},
        {"    text \"Name\" at=10,50 size=80,20", "    shape oval at=10,50 size=80,20 gradient=400,#FFFFFF,#000000",
         "sol.txt:12: write gradient=<angle 0 to 359>,#RRGGBB,#RRGGBB"},
        {"    text \"Name\" at=10,50 size=80,20", "    shape line at=10,50 size=80,20 gradient=90,#FFFFFF,#000000",
         "sol.txt:12: a line has no fill to take a gradient"},
        {"    field Name at=100,50 size=150,20", "    field Name at=100,50 size=150,20 valuelist=Sorts",
         "sol.txt:13: no value list \"Sorts\""},
        {"    field Name at=100,50 size=150,20", "    field Name at=100,50 size=150,20 autocomplete",
         "sol.txt:13: othervalue, editvalues and autocomplete need a valuelist="},
        {"", "valuelist Names field=Nome", "sol.txt:18: no table has a field \"Nome\""},
        {"", "valuelist Names field=Name\n    value Ann", "sol.txt:19: the value list \"Names\" takes its values"},
        {"", "page sideways", "sol.txt:18: a page is portrait or landscape"},
        {"", "page landscape\npage portrait", "sol.txt:19: the page is given already"},
        // Folders and separators in the custom orders of layouts and scripts.
        {"", "folder Open\nscript Other", "sol.txt:18: the folder \"Open\" has no \"end folder\" line"},
        {"", "end folder", "sol.txt:18: no folder to end"},
        {"", "end table", "sol.txt:18: write \"end folder\""},
        {"", "folder Empty\nend folder", "sol.txt:18: the folder \"Empty\" holds no layout or script"},
        {"", "folder Mixed\nscript Other\nlayout Other occurrence=People view=form width=300\n"
             "    part body height=10\nend folder",
         "sol.txt:20: the folder \"Mixed\" holds scripts, not layouts"},
        {"", "folder Tools\n-\nscript Other\nend folder",
         "sol.txt:19: a folder begins with a layout or script, not with a separator"},
        {"# a comment line", "-", "sol.txt:1: a separator follows the layout or script it stands after"},
        {"", "-\n-", "sol.txt:19: the scripts have a separator already"},
        {"    step \"Go to Layout\" Card", "    step \"End If\"",
         "sol.txt:15: \"End If\" does not belong here"},
        {"    step \"Go to Record/Request/Page\" First", "    step Loop",
         "sol.txt:14: the script \"Start\" leaves an If or a Loop open"},
    };
    for (const Case& c : cases) {
        std::string text = kGoodSolution;
        // An empty `replace` adds the text at the end. The good solution has 17 lines and ends
        // with a line break, so the first added line is the eighteenth.
        if (*c.replace) {
            // The line break is part of the search, so a row must give its line up to the end and
            // cannot match the beginning of a longer one. It is not part of what is replaced, so
            // the text after it stays on its own line. A row whose line is not found stops the
            // test instead of passing the good text to the reader.
            const size_t at = text.find(std::string(c.replace) + "\n");
            ASSERT_NE(at, std::string::npos) << c.replace;
            text.replace(at, std::string(c.replace).size(), c.with);
        } else {
            text += std::string(c.with) + "\n";
        }
        const std::vector<std::string> problems = Parse(text);
        ASSERT_FALSE(problems.empty()) << c.with;
        // Searching backwards from position 0 can match only at the start, so this compares
        // beginnings. Just the first problem is looked at, because one broken line can bring
        // further problems, for instance where a later line uses a field that is no longer
        // defined.
        EXPECT_EQ(problems[0].rfind(c.expected, 0), 0u) << "got: " << problems[0];
    }
}

TEST(SolutionDescription, FoldersAndSeparatorsPlaceLayoutsAndScriptsInTheirOwnOrders) {
    std::string text = kGoodSolution;
    // The text after the line goes in first: it lies behind `at`, so the position is still right
    // for the text before. The lambda returns nothing because ASSERT_NE leaves its function with a
    // plain return; a failure here ends the lambda and not the test.
    const auto around = [&](const std::string& line, const std::string& before, const std::string& after) {
        const size_t at = text.find(line);
        ASSERT_NE(at, std::string::npos) << line;
        text.insert(at + line.size(), after);
        text.insert(at, before);
    };
    // Two folders open in front of the layout, one inside the other. They are closed in front of
    // the script, which is where the layout's lines end, with a separator between the two closing
    // lines so that it falls in the outer folder.
    around("layout Card", "folder Views collapsed\nfolder \"Inner Views\"\n", "");
    around("script Start", "end folder\n-\nend folder\n", "");
    // This separator comes after the records line, yet it belongs to the scripts: it goes into the
    // order of whatever layout or script came last, and that is "Start".
    text += "-\n";
    Solution solution;
    ASSERT_EQ(Parse(text, &solution), std::vector<std::string>{});
    using Kind = OrderEntryDef::Kind;
    // Writes an order as short texts that can be compared at once: "[" before a folder that
    // begins, "]" before one that ends, and no sign before a layout, a script or a separator,
    // whose name is "-".
    const auto shape = [](const std::vector<OrderEntryDef>& order) {
        std::vector<std::string> rows;
        for (const OrderEntryDef& e : order)
            rows.push_back((e.kind == Kind::kFolderBegin ? "[" : e.kind == Kind::kFolderEnd ? "]" : "") + e.name +
                           (e.collapsed ? " collapsed" : ""));
        return rows;
    };
    // An end carries the name of the folder it closes, so the nesting can be read from the list.
    // The folders appear in this order alone, since they hold a layout, and only the beginning of
    // "Views" is marked as collapsed.
    EXPECT_EQ(shape(solution.layoutOrder), (std::vector<std::string>{"[Views collapsed", "[Inner Views", "Card",
                                                                     "]Inner Views", "-", "]Views"}));
    EXPECT_EQ(shape(solution.scriptOrder), (std::vector<std::string>{"Start", "-"}));
}

TEST(SolutionDescription, PortalsButtonsAndShapesAreRead) {
    std::string text = kGoodSolution;
    const std::string anchor = "layout Card";
    // Replacing zero characters inserts the text in front of the layout. The second table, its
    // occurrence and the relationship have to be there for the portal: without a relationship the
    // reader refuses a portal as not related to the layout's occurrence.
    text.replace(text.find(anchor), 0,
                 "table Notes\n    field Name text\n    field Text text\noccurrence Notes table=Notes\n"
                 "relationship People Name Notes Name create\n");
    // Put in front of the script, these lines still belong to the layout and come after its two
    // objects, so they have the indexes 2 to 6. The portal reaches from 45 to 85 and the shapes
    // start at 90, all within the body.
    text.replace(text.find("script Start"), 0,
                 "    portal Notes at=10,45 size=200,40 rows=2 first=2 scroll\n"
                 "    field Text at=10,45 size=180,20 group=Notes\n"
                 "    button \"To start\" at=220,45 size=70,20 script=Start icon=list iconat=right glyph=20\n"
                 "    shape line at=10,90 size=100,1 rising\n"
                 "    shape roundrect at=120,90 size=100,10 gradient=90,#FF0000,#0000FF\n");
    Solution solution;
    ASSERT_EQ(Parse(text, &solution), std::vector<std::string>{});
    ASSERT_EQ(solution.relationships.size(), 1u);
    EXPECT_TRUE(solution.relationships[0].create);
    const auto& objects = solution.layouts[0].objects;
    ASSERT_EQ(objects.size(), 7u);
    EXPECT_EQ(objects[2].kind, ObjectDef::Kind::kPortal);
    EXPECT_EQ(objects[2].rows, 2);
    EXPECT_EQ(objects[2].firstRow, 2);
    EXPECT_TRUE(objects[2].scrolls);
    // The field is tied to the portal by group=, with the portal's occurrence as the name. The
    // portal itself has no other name in its line.
    EXPECT_EQ(objects[3].group, "Notes");
    EXPECT_EQ(objects[4].kind, ObjectDef::Kind::kButton);
    EXPECT_EQ(objects[4].script, "Start");
    // iconat=right is kept as 5, and the glyph size is the number from glyph=. A place for the
    // icon without icon= is refused among the malformed lines.
    EXPECT_EQ(objects[4].iconPosition, 5);
    EXPECT_EQ(objects[4].glyphSize, 20);
    EXPECT_EQ(objects[5].shapeType, 4);
    EXPECT_TRUE(objects[5].rising);
    EXPECT_EQ(objects[6].shapeType, 6);
    // The line shape has no gradient at all, which is different from an empty one; that is why the
    // next check has to come before the gradient is read.
    EXPECT_FALSE(objects[5].fillGradient);
    ASSERT_TRUE(objects[6].fillGradient);
    EXPECT_EQ(objects[6].fillGradient->angle, 90);
    ASSERT_EQ(objects[6].fillGradient->stops.size(), 2u);
    // The second stop is #0000FF. Each channel is scaled to the range 0 to 1, so full blue is 1,
    // and a colour written without an alpha is opaque.
    EXPECT_EQ(objects[6].fillGradient->stops[1].color, (Quarn::OVStyle::Color{0, 0, 1, 1}));
}

TEST(SolutionDescription, ObjectsSayHowTheySlideAndWhetherTheyPrint) {
    // Each word sets a bit of its own: up is 0x10, left is 0x20 and noprint is 0x200. Words given
    // together join their bits, so sliding left without printing is 0x20 + 0x200 = 0x220.
    const struct {
        const char* settings;
        uint32_t options;
    } cases[] = {
        {"", 0},
        {" slide=up", 0x10},
        {" slide=left", 0x20},
        {" slide=up,left", 0x30},
        {" noprint", 0x200},
        {" slide=left noprint", 0x220},
    };
    for (const auto& c : cases) {
        std::string text = kGoodSolution;
        // The same settings go on a shape and on a button, so that both kinds of object are tried.
        // Inserted in front of the script, they end the layout's list, which is why the last two
        // objects are read below.
        text.replace(text.find("script Start"), 0,
                     std::string("    shape roundrect at=120,90 size=100,10") + c.settings + "\n" +
                         "    button Go at=220,45 size=70,20 script=Start" + c.settings + "\n");
        Solution solution;
        ASSERT_EQ(Parse(text, &solution), std::vector<std::string>{}) << c.settings;
        const auto& objects = solution.layouts[0].objects;
        ASSERT_GE(objects.size(), 2u);
        EXPECT_EQ(objects[objects.size() - 2].printOptions, c.options) << c.settings;
        EXPECT_EQ(objects.back().printOptions, c.options) << c.settings;
    }
}

TEST(SolutionDescription, ALookedUpFieldNamesItsSourceAndWhatItTakesWithoutAMatch) {
    std::string text = kGoodSolution;
    // Inserted before the first occurrence, the two field lines continue the table People and
    // become its fields 2 and 3. They look up from "Notes", which is defined further down, so a
    // lookup may name something that comes later in the text. The relationship is needed: a lookup
    // without one from the table's first occurrence is refused.
    text.replace(text.find("occurrence People"), 0,
                 "    field Latest text lookup=Notes::Text nomatch=lower skipempty\n"
                 "    field Tag text lookup=Notes::Name nomatch=constant constant=\"none yet\"\n"
                 "table Notes\n    field Name text\n    field Text text\noccurrence Notes table=Notes\n"
                 "relationship Notes Name People Name\n");
    Solution solution;
    ASSERT_EQ(Parse(text, &solution), std::vector<std::string>{});
    const auto& fields = solution.tables[0].fields;
    ASSERT_EQ(fields.size(), 4u);
    EXPECT_EQ(fields[2].lookupOccurrence, "Notes");
    EXPECT_EQ(fields[2].lookupField, "Text");
    // nomatch=lower is kept as 1 and nomatch=constant as 3; the constant's text goes with the
    // second kind alone. skipempty is given on the first of the two fields only.
    EXPECT_EQ(fields[2].lookupNoMatch, 1);
    EXPECT_TRUE(fields[2].lookupSkipsEmpty);
    EXPECT_EQ(fields[3].lookupNoMatch, 3);
    EXPECT_EQ(fields[3].lookupConstant, "none yet");
    EXPECT_FALSE(fields[3].lookupSkipsEmpty);
    // An empty occurrence is what marks a field that is not looked up.
    EXPECT_TRUE(fields[0].lookupOccurrence.empty());
}

// Without a page line the file prints on the printer's own page.
TEST(SolutionDescription, APageLineTurnsThePage) {
    Solution plain, turned;
    ASSERT_EQ(Parse(kGoodSolution, &plain), std::vector<std::string>{});
    EXPECT_FALSE(plain.pageGiven);
    // The page line stands at the top level, so it can follow the records at the end. pageGiven
    // tells a stated page from none, which `landscape` alone could not do for a portrait page.
    ASSERT_EQ(Parse(std::string(kGoodSolution) + "page landscape\n", &turned), std::vector<std::string>{});
    EXPECT_TRUE(turned.pageGiven);
    EXPECT_TRUE(turned.landscape);
}

TEST(SolutionDescription, ProblemsOfSeveralLinesAreAllReportedInLineOrder) {
    // The reader goes on after a problem. The field of the fourth line is well formed, yet it is
    // reported: it stands under the unknown keyword and no longer in the table. There are exactly
    // three problems, so the unknown type in the second line does not cause another one elsewhere.
    const std::vector<std::string> problems = Parse("table T\n    field A blob\nbogus\n    field B text\n");
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_EQ(problems[0].rfind("sol.txt:2:", 0), 0u);
    EXPECT_EQ(problems[1].rfind("sol.txt:3: unknown keyword", 0), 0u);
    EXPECT_EQ(problems[2].rfind("sol.txt:4:", 0), 0u);
}

TEST(RecordTable, ReadsQuotedValuesAcrossLinesAndCountsLines) {
    std::vector<std::string> problems;
    const RecordTable table =
        ParseRecords("r.csv", "Name,Note\r\n\"Lorne, A.\",\"say \"\"hi\"\"\nthere\"\n\nB,\n", problems);
    ASSERT_EQ(problems, std::vector<std::string>{});
    EXPECT_EQ(table.columns, (std::vector<std::string>{"Name", "Note"}));
    ASSERT_EQ(table.rows.size(), 2u);
    EXPECT_EQ(table.rows[0].values, (std::vector<std::string>{"Lorne, A.", "say \"hi\"\nthere"}));
    EXPECT_EQ(table.rows[1].origin.line, 5);
    EXPECT_EQ(table.rows[1].values, (std::vector<std::string>{"B", ""}));
}

TEST(RecordTable, MalformedRecordsAreReportedWithTheirLine) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"A,B\n1,2\n3\n", "r.csv:3: 1 values where 2 columns are named"},
        {"A,B\n1,\"2\n", "r.csv:2: a quoted value without its closing quote"},
        {"A,B\n1,\"2\"x\n", "r.csv:2: a closing quote must end the value"},
        {"", "r.csv:1: no header line of field names"},
        {"A,B\n1,2\n3,\xFF\n", "r.csv:3: the line is not UTF-8 text"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> problems;
        ParseRecords("r.csv", c.text, problems);
        ASSERT_FALSE(problems.empty()) << c.text;
        EXPECT_EQ(problems[0], c.expected);
    }
}

// A table "T" of the fields, built member by member: brace lists of these
// structures make GCC 12 warn of strings it takes for uninitialized.
FieldDef Field(const char* name, int32_t dataType, int32_t repetitions = 1) {
    FieldDef field;
    field.name = name;
    field.dataType = dataType;
    field.repetitions = repetitions;
    return field;
}

// The name "T" appears in the problems about columns, so those tests depend on it.
TableDef Table(std::vector<FieldDef> fields) {
    TableDef table;
    table.name = "T";
    table.fields = std::move(fields);
    return table;
}

TEST(RecordTable, ValuesAreCheckedAgainstTheirFieldsType) {
    // The numbers are the field types: 2 a number, 3 a date, 6 the name of a picture file and 5 a
    // timestamp. The columns of the header below stand in the same order.
    const TableDef table = Table({Field("N", 2), Field("D", 3), Field("P", 6), Field("S", 5)});
    struct Case {
        const char* row;
        const char* expected; // "" when the row is good
    };
    // Empty values pass for all four types. The others stand close to a limit: 29 February exists
    // in 2024 and not in 2023, 23:59:59 is a time and 24:00:00 is not, and a decimal point needs
    // digits after it. A month of one digit is refused, and so is a picture name with a path in
    // it.
    const Case cases[] = {
        {"-3.25,2024-02-29,a.png,2024-01-01 23:59:59", ""},
        {",,,", ""},
        {"1e5,,,", "r.csv:2: N: \"1e5\" is not a number"},
        {"1.,,,", "r.csv:2: N: \"1.\" is not a number"},
        {",2023-02-29,,", "r.csv:2: D: \"2023-02-29\" is not a date"},
        {",2023-2-1,,", "r.csv:2: D: \"2023-2-1\" is not a date"},
        {",,../a.png,", "r.csv:2: P: \"../a.png\" is not the name of a .png, .jpg, .jpeg or .gif file"},
        {",,a.jpeg,", ""},
        {",,a.bmp,", "r.csv:2: P: \"a.bmp\" is not the name of a .png, .jpg, .jpeg or .gif file"},
        {",,,2024-01-01 24:00:00", "r.csv:2: S: \"2024-01-01 24:00:00\" is not a timestamp"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> problems;
        const RecordTable records = ParseRecords("r.csv", std::string("N,D,P,S\n") + c.row + "\n", problems);
        CheckRecords(table, "r.csv", records, problems);
        if (*c.expected) {
            ASSERT_EQ(problems.size(), 1u) << c.row;
            EXPECT_EQ(problems[0].rfind(c.expected, 0), 0u) << problems[0];
        } else {
            EXPECT_EQ(problems, std::vector<std::string>{}) << c.row;
        }
    }
}

TEST(RecordTable, ColumnsMustNameFieldsOnce) {
    const TableDef table = Table({Field("Name", 1)});
    std::vector<std::string> problems;
    // The argument is worked out before the call, so the problems of parsing would stand ahead of
    // those of the check. "name" already stands for the field Name, as case does not matter, and
    // therefore the third column is the second to name it. The unknown column comes first in the
    // list because it comes first in the header.
    CheckRecords(table, "r.csv", ParseRecords("r.csv", "name,Age,Name\n", problems), problems);
    EXPECT_EQ(problems, (std::vector<std::string>{"r.csv:1: the table \"T\" has no field \"Age\"",
                                                  "r.csv:1: the field \"Name\" is named twice"}));
}

TEST(RecordTable, ColumnsNameTheRepetitionsOfAField) {
    const TableDef table = Table({Field("Tel", 1, 3), Field("Name", 1)});
    std::vector<std::string> problems;
    // A column without brackets means the first repetition, so "Tel" and "Tel[1]" are the same
    // place and the last column is the one reported. "Tel" and "Tel[3]" are different places of
    // one field and may stand side by side.
    const RecordTable records = ParseRecords("r.csv", "Tel,Tel[3],Name,Tel[1]\n", problems);
    CheckRecords(table, "r.csv", records, problems);
    EXPECT_EQ(problems, std::vector<std::string>{"r.csv:1: the field \"Tel[1]\" is named twice"});
    // There is an entry for each column of the header, the repeated one included. The entries
    // point into the table's own list of fields, so the table has to outlive them and must not be
    // changed meanwhile.
    const std::vector<RecordColumn> columns = MatchColumns(table, records);
    ASSERT_EQ(columns.size(), 4u);
    EXPECT_EQ(columns[1].field, &table.fields[0]);
    EXPECT_EQ(columns[1].repetition, 3);

    // Just outside what is allowed: the field has three repetitions, so 4 is one too many;
    // counting starts at 1, so 0 is one too few; empty brackets give no number; and Name has a
    // single repetition. The list is cleared each time because a count of one is expected.
    for (const char* header : {"Tel[4]", "Tel[0]", "Tel[]", "Name[2]"}) {
        problems.clear();
        CheckRecords(table, "r.csv", ParseRecords("r.csv", std::string(header) + "\n", problems), problems);
        ASSERT_EQ(problems.size(), 1u) << header;
        EXPECT_NE(problems[0].find("has repetitions 1 to"), std::string::npos) << problems[0];
    }
}

} // namespace

namespace {

// A style line together with the whole text of the problem it must cause.
struct RefusedThemeLine {
    ovbuild::ThemeStyleLine line;
    const char* problem;
};

// Each line is refused with its problem, and the theme takes none of them.
void ExpectEachRefused(const std::vector<RefusedThemeLine>& lines, Quarn::ThemeDef& theme) {
    for (const RefusedThemeLine& c : lines) {
        // ApplyThemeStyle returns the problem, or nothing when the line was taken. The tests
        // therefore expect false for a good line and true for a refused one. The assertion guards
        // the reading of the text; its failure leaves this helper only, and the calling test goes
        // on.
        const auto problem = ovbuild::ApplyThemeStyle(c.line, theme);
        ASSERT_TRUE(problem) << c.problem;
        EXPECT_EQ(*problem, c.problem);
    }
}

TEST(ThemeStyle, KindsAndTheCurrentRowStateLandWhereTheListReadsThem) {
    Quarn::ThemeDef theme;
    // "altbody" is a kind of its own with its own style, while "body:current" goes into the body's
    // style under another state. The state written as current is looked up as kChecked.
    EXPECT_FALSE(ovbuild::ApplyThemeStyle({"altbody", "background", {"#E3EBF5"}}, theme));
    EXPECT_FALSE(ovbuild::ApplyThemeStyle({"body:current", "background", {"#FFF1B8"}}, theme));
    const Quarn::OVStyle* alternate = theme.GetStyle(Quarn::OVStyle::kAlternateBodyPart);
    ASSERT_NE(alternate, nullptr);
    EXPECT_NE(
        alternate->Find(Quarn::OVStyle::kSelf, Quarn::OVStyle::kNormal, Quarn::OVStyle::kBackgroundColor),
        nullptr);
    const Quarn::OVStyle* body = theme.GetStyle(Quarn::OVStyle::kBodyPart);
    ASSERT_NE(body, nullptr);
    // The colour of the current row must not reach the other rows: it is absent from the body's
    // normal state and present in the checked one.
    EXPECT_EQ(body->Find(Quarn::OVStyle::kSelf, Quarn::OVStyle::kNormal, Quarn::OVStyle::kBackgroundColor),
              nullptr);
    EXPECT_NE(body->Find(Quarn::OVStyle::kSelf, Quarn::OVStyle::kChecked, Quarn::OVStyle::kBackgroundColor),
              nullptr);

    // The states are checked by kind. hover is refused for the body here, though the scroll bar
    // and the dots of a slide control accept it.
    const auto problem = ovbuild::ApplyThemeStyle({"body:hover", "background", {"#FFFFFF"}}, theme);
    ASSERT_TRUE(problem);
    EXPECT_EQ(*problem, "unknown state \"hover\" (use current or placeholder)");
    EXPECT_TRUE(ovbuild::ApplyThemeStyle({"sidebar", "background", {"#FFFFFF"}}, theme));
}

// A scroll bar's thumb and arrow buttons are components of the one
// scroll-bar style, with the states the pointer gives them.
TEST(ThemeStyle, ScrollBarPartsLandInTheScrollBarsStyle) {
    using Quarn::OVStyle;
    Quarn::ThemeDef theme;
    // Three kinds of line, scrollbar, scrollthumb and scrollbutton, are gathered in one style.
    // This is why a single GetStyle call after them is enough, and why the component has to be
    // given in each lookup.
    EXPECT_FALSE(ovbuild::ApplyThemeStyle({"scrollbar", "appearance", {"default"}}, theme));
    EXPECT_FALSE(ovbuild::ApplyThemeStyle({"scrollbar:disabled", "background", {"#808080"}}, theme));
    EXPECT_FALSE(ovbuild::ApplyThemeStyle({"scrollthumb", "radius", {"4"}}, theme));
    EXPECT_FALSE(ovbuild::ApplyThemeStyle({"scrollbutton:pressed", "background", {"#000000"}}, theme));
    const OVStyle* style = theme.GetStyle(Quarn::OVStyle::kScrollbar);
    ASSERT_NE(style, nullptr);
    // Where each line must have landed. One scrollbutton line sets both buttons, the top and the
    // bottom one, so the four lines give five entries. The radius is looked up at the top left
    // corner, for which a single number is enough.
    const struct {
        OVStyle::Component component;
        OVStyle::State state;
        OVStyle::Property property;
    } set[] = {
        {OVStyle::kSelf, OVStyle::kNormal, OVStyle::kUseDefaultAppearance},
        {OVStyle::kSelf, Quarn::OVStyle::kDisabled, OVStyle::kBackgroundColor},
        {OVStyle::kScrollbarThumb, OVStyle::kNormal, OVStyle::kBorderTopLeftRadius},
        {Quarn::OVStyle::kScrollbarTopButton, OVStyle::kPressed, OVStyle::kBackgroundColor},
        {Quarn::OVStyle::kScrollbarBottomButton, OVStyle::kPressed, OVStyle::kBackgroundColor},
    };
    for (const auto& c : set) {
        EXPECT_NE(style->Find(c.component, c.state, c.property), nullptr) << c.component << " " << c.property;
    }
    // The pressed colour was given to the buttons; the bar itself must not have taken it, although
    // all of them share one style.
    EXPECT_EQ(style->Find(OVStyle::kSelf, OVStyle::kPressed, OVStyle::kBackgroundColor), nullptr);

    // The scroll bar's states are those of the pointer, so current, which the body accepts, is
    // unknown here. A shadow is refused for the thumb even with a full set of values.
    ExpectEachRefused({
                          {{"scrollbar:current", "background", {"#FFFFFF"}},
                           "unknown state \"current\" (use hover, pressed or disabled)"},
                          {{"scrollthumb", "shadow", {"1", "2", "3", "#000000"}},
                           "scrollthumb takes background, border or radius"},
                      },
                      theme);
}

TEST(ThemeStyle, ASlideControlsDotsAreStyledWithinItsStyle) {
    using Quarn::OVStyle;
    Quarn::ThemeDef theme;
    // The dots have no style of their own: the lines go into the slide control's style under the
    // component kDot. As with the body, current is kept as kChecked, and hover, pressed and focus
    // have states of the same name.
    EXPECT_FALSE(ovbuild::ApplyThemeStyle({"dot", "background", {"#C5D3E6"}}, theme));
    EXPECT_FALSE(ovbuild::ApplyThemeStyle({"dot:current", "background", {"#2F6FC0"}}, theme));
    EXPECT_FALSE(ovbuild::ApplyThemeStyle({"dot", "radius", {"5"}}, theme));
    EXPECT_FALSE(ovbuild::ApplyThemeStyle({"dot:hover", "background", {"#8FA9CF"}}, theme));
    EXPECT_FALSE(ovbuild::ApplyThemeStyle({"dot:pressed", "background", {"#5F83B5"}}, theme));
    EXPECT_FALSE(ovbuild::ApplyThemeStyle({"dot:focus", "border", {"1", "solid", "#2B4F7A"}}, theme));
    const OVStyle* style = theme.GetStyle(OVStyle::kSlideControl);
    ASSERT_NE(style, nullptr);
    EXPECT_NE(style->Find(OVStyle::kDot, OVStyle::kNormal, OVStyle::kBackgroundColor), nullptr);
    EXPECT_NE(style->Find(OVStyle::kDot, OVStyle::kChecked, OVStyle::kBackgroundColor), nullptr);
    EXPECT_NE(style->Find(OVStyle::kDot, OVStyle::kNormal, OVStyle::kBorderTopLeftRadius), nullptr);
    EXPECT_NE(style->Find(OVStyle::kDot, OVStyle::kHover, OVStyle::kBackgroundColor), nullptr);
    EXPECT_NE(style->Find(OVStyle::kDot, OVStyle::kPressed, OVStyle::kBackgroundColor), nullptr);
    // A border line sets its width, style and colour in one go; the width at the top stands for
    // the whole here.
    EXPECT_NE(style->Find(OVStyle::kDot, OVStyle::kFocus, OVStyle::kBorderTopWidth), nullptr);
    EXPECT_EQ(style->Find(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kBackgroundColor), nullptr)
        << "the control's own box is left alone";
    // The dots and the control around them allow different states. placeholder is unknown for a
    // dot and hover is unknown for the control itself, and each message lists the states that its
    // own kind accepts.
    ExpectEachRefused({{{"dot", "shadow", {"1", "2", "3", "#000000"}}, "dot takes background, border or radius"},
                       {{"dot:placeholder", "background", {"#FFFFFF"}},
                        "unknown state \"placeholder\" (use current, hover, pressed or focus)"},
                       {{"slides:hover", "background", {"#FFFFFF"}},
                        "unknown state \"hover\" (use current or placeholder)"}},
                      theme);
}

TEST(ThemeStyle, TheTableColourIsTheBodysAlone) {
    using Quarn::OVStyle;
    Quarn::ThemeDef theme;
    EXPECT_FALSE(ovbuild::ApplyThemeStyle({"body", "table", {"#E9EEF5"}}, theme));
    const OVStyle* body = theme.GetStyle(OVStyle::kBodyPart);
    ASSERT_NE(body, nullptr);
    const OVStyle::Value* value = body->Find(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kTableBackgroundColor);
    ASSERT_NE(value, nullptr);
    // Each pair of hex digits becomes a fraction of 255, worked out in the same way on both sides,
    // so an exact comparison of the floats holds. The last 1 is the opaque alpha of a colour
    // written without one.
    EXPECT_EQ(std::get<OVStyle::Color>(*value), (OVStyle::Color{0xE9 / 255.0f, 0xEE / 255.0f, 0xF5 / 255.0f, 1}));

    // The property is tied to the body without a state, so another kind and the body's current
    // state get the same answer. With the right kind, a missing value and a value that is no
    // colour are told apart by their messages.
    ExpectEachRefused({
                          {{"field", "table", {"#FFFFFF"}}, "table is a property of body alone"},
                          {{"body:current", "table", {"#FFFFFF"}}, "table is a property of body alone"},
                          {{"body", "table", {}}, "write table <colour>"},
                          {{"body", "table", {"blue"}}, "\"blue\" is no colour (write #RRGGBB or #RRGGBBAA)"},
                      },
                      theme);
}

TEST(ThemeStyle, TextPropertiesGiveAKindsTextItsLook) {
    using Quarn::OVStyle;
    Quarn::ThemeDef theme;
    // Six of these properties are words or single values, and each line adds to what the lines
    // before it gave the kind. bold, italic, underline and strike stand alone and take no value.
    EXPECT_FALSE(ovbuild::ApplyThemeStyle({"text", "font", {"14"}}, theme));
    EXPECT_FALSE(ovbuild::ApplyThemeStyle({"text", "bold", {}}, theme));
    EXPECT_FALSE(ovbuild::ApplyThemeStyle({"text", "italic", {}}, theme));
    EXPECT_FALSE(ovbuild::ApplyThemeStyle({"text", "color", {"#336699"}}, theme));
    EXPECT_FALSE(ovbuild::ApplyThemeStyle({"field", "align", {"right"}}, theme));
    EXPECT_FALSE(ovbuild::ApplyThemeStyle({"field", "underline", {}}, theme));
    EXPECT_FALSE(ovbuild::ApplyThemeStyle({"field", "strike", {}}, theme));
    const OVStyle* text = theme.GetStyle(OVStyle::kTextBox);
    ASSERT_NE(text, nullptr);
    // Looks in the kind's own box in its normal state, which is where a line without a part or a
    // state lands. It gives null when the property was not set, so a pointer from it must be known
    // to be set before it is read.
    const auto value = [&](const OVStyle& style, OVStyle::Property property) {
        return style.Find(OVStyle::kSelf, OVStyle::kNormal, property);
    };
    ASSERT_NE(value(*text, OVStyle::kFontSize), nullptr);
    EXPECT_EQ(std::get<OVStyle::Length>(*value(*text, OVStyle::kFontSize)).value, 14);
    EXPECT_EQ(std::get<int32_t>(*value(*text, OVStyle::kFontWeight)), OVStyle::kWeightBold);
    EXPECT_EQ(std::get<int32_t>(*value(*text, OVStyle::kFontStyle)), OVStyle::kFontItalic);
    EXPECT_EQ(std::get<OVStyle::Color>(*value(*text, OVStyle::kTextColor)).blue, 0x99 / 255.0f);
    // The field's underline and strike lines write to the same property, kFontFace, and the second
    // must not wipe out the first.
    const OVStyle* field = theme.GetStyle(OVStyle::kField);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(std::get<int32_t>(*value(*field, OVStyle::kTextAlign)), OVStyle::kAlignRight);
    // The face's bits add up: underlined and struck through.
    EXPECT_EQ(std::get<int32_t>(*value(*field, OVStyle::kFontFace)), 0x401);

    // A value after a word that takes none is refused, and the message shows the whole correct
    // form of the line.
    const auto bad = ovbuild::ApplyThemeStyle({"text", "bold", {"yes"}}, theme);
    ASSERT_TRUE(bad);
    EXPECT_EQ(*bad, "write bold");
}

// A picture line puts its file in front of the kind's gradient, whichever
// line came first, drawn once at its place and size; the theme keeps the bytes.
TEST(ThemeStyle, APictureIsTheFrontLayerDrawnOnceAtItsPlaceAndKeptWithTheTheme) {
    using Quarn::OVStyle;
    // The contents of the picture files by name. A picture line finds its file here, so a name
    // that is missing from the map is refused.
    const std::map<std::string, std::string> pictures{{"logo.svg", "<svg/>"}, {"mark.png", "\x89PNG"}};
    const ThemeStyleLine gradient{"header", "gradient", {"180", "#3D6A9E", "#2B4F7A"}};
    const ThemeStyleLine logo{"header", "picture", {"logo.svg", "130", "8", "44", "40"}};
    const ThemeStyleLine mark{"header", "picture", {"mark.png", "0", "0", "10", "10"}};
    // The gradient comes first on one pass and last on the other, and the expected layers are the
    // same. The order among the pictures does count: mark is applied before logo on both passes,
    // and logo ends up in front as layer 0, mark as layer 1 and the gradient behind them as layer
    // 2.
    for (bool gradientFirst : {true, false}) {
        Quarn::ThemeDef theme;
        if (gradientFirst) {
            EXPECT_FALSE(ApplyThemeStyle(gradient, theme, &pictures));
        }
        EXPECT_FALSE(ApplyThemeStyle(mark, theme, &pictures));
        EXPECT_FALSE(ApplyThemeStyle(logo, theme, &pictures));
        if (!gradientFirst) {
            EXPECT_FALSE(ApplyThemeStyle(gradient, theme, &pictures));
        }
        const OVStyle* header = theme.GetStyle(OVStyle::kHeaderPart);
        ASSERT_NE(header, nullptr);
        const auto value = [&](OVStyle::Property property) {
            return header->Find(OVStyle::kSelf, OVStyle::kNormal, property);
        };
        const auto& layers = std::get<std::vector<OVStyle::Image>>(*value(OVStyle::kBackgroundImage));
        ASSERT_EQ(layers.size(), 3u) << gradientFirst;
        EXPECT_EQ(layers[2].type, OVStyle::kGradientImage);
        for (size_t i : {0, 1}) {
            ASSERT_EQ(layers[i].type, OVStyle::kLibraryPicture);
            ASSERT_NE(theme.GetPicture(layers[i].pictureKey), nullptr);
        }
        // The layer holds only a key; the type and the bytes are kept by the theme and found
        // through it. The bytes must equal the text in the map, and the two pictures must have the
        // types SVG and PNG.
        const Quarn::ThemeDef::Picture& svg = *theme.GetPicture(layers[0].pictureKey);
        EXPECT_EQ(svg.type, Quarn::QuadChar::kType_SVG);
        EXPECT_EQ(std::string(svg.bytes.begin(), svg.bytes.end()), "<svg/>");
        EXPECT_EQ(theme.GetPicture(layers[1].pictureKey)->type, Quarn::QuadChar::kType_PNG);
        const auto& repeats = std::get<std::vector<OVStyle::BackgroundRepeat>>(*value(OVStyle::kBackgroundRepeat));
        const auto& sizes = std::get<std::vector<OVStyle::BackgroundSize>>(*value(OVStyle::kBackgroundSize));
        const auto& places = std::get<std::vector<OVStyle::BackgroundPosition>>(*value(OVStyle::kBackgroundPosition));
        // There are three layers but two entries in each of these lists. The entries belong to the
        // layers in order, logo and then mark; the gradient comes last and is given none. A change
        // that puts a gradient ahead of a picture would move these entries to the wrong layer.
        ASSERT_EQ(repeats.size(), 2u);
        ASSERT_EQ(sizes.size(), 2u);
        ASSERT_EQ(places.size(), 2u);
        EXPECT_EQ(repeats[0], (OVStyle::BackgroundRepeat{OVStyle::kNoRepeat, OVStyle::kNoRepeat}));
        // The numbers of a picture line are left, top, width and height. For logo.svg, 130 and 8
        // are its place and 44 and 40 its size, all in pixels.
        EXPECT_EQ(sizes[0], (OVStyle::BackgroundSize{OVStyle::Length::Pixels(44), OVStyle::Length::Pixels(40),
                                                     OVStyle::kSizeLengths}));
        EXPECT_EQ(places[0], (OVStyle::BackgroundPosition{OVStyle::Length::Pixels(130), OVStyle::Length::Pixels(8), 0}));
        EXPECT_EQ(sizes[1].width, OVStyle::Length::Pixels(10));
    }

    Quarn::ThemeDef theme;
    // Each line is wrong in one way: two names with a folder in them, a type that is not taken, a
    // name with nothing before its ending, a width of 0, a negative place, a missing height, and a
    // file that is not in the map. The failure text reads the fourth value, which even the
    // shortest line has.
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"../logo.svg", "0", "0", "9", "9"}, {"dir/logo.svg", "0", "0", "9", "9"},
          {"logo.gif", "0", "0", "9", "9"}, {".svg", "0", "0", "9", "9"}, {"logo.svg", "0", "0", "0", "9"},
          {"logo.svg", "-1", "0", "9", "9"}, {"logo.svg", "0", "0", "9"}, {"other.svg", "0", "0", "9", "9"}})
        EXPECT_TRUE(ApplyThemeStyle({"header", "picture", bad}, theme, &pictures)) << bad[0] << " " << bad[3];
    // A refused line keeps nothing.
    EXPECT_EQ(theme.GetPicture(1), nullptr);
    // The refused lines may have left no header style at all or one without a picture; either is
    // accepted, and the null test comes first because of the former.
    const OVStyle* header = theme.GetStyle(OVStyle::kHeaderPart);
    EXPECT_TRUE(!header || !header->Find(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kBackgroundImage));
}

TEST(ThemeStyle, AnIconStandsInAColumnAtTheRightAndTheTextEndsBeforeIt) {
    using Quarn::OVStyle;
    Quarn::ThemeDef theme;
    // dropdown and calendar are styles of their own and not states of a plain field, which must
    // still have no style at the end of this test.
    EXPECT_FALSE(ovbuild::ApplyThemeStyle({"dropdown", "icon", {"arrow", "18", "#2B4F7A"}}, theme));
    EXPECT_FALSE(ovbuild::ApplyThemeStyle({"calendar", "icon", {"calendar", "20", "#000000"}}, theme));
    struct Case {
        int32_t kind;
        int32_t iconType;
        double width;
    };
    // The width from the line is used twice: as the width of the icon and as the right margin of
    // the text. With 18 the icon stands at distance 0 from the right edge and the text ends 18
    // before it, so the two do not overlap. The icon types are kept as 2 for the arrow and 3 for
    // the calendar.
    for (const Case& c : {Case{OVStyle::kFieldDropDownList, 2, 18}, Case{OVStyle::kFieldDropDownCalendar, 3, 20}}) {
        const OVStyle* style = theme.GetStyle(c.kind);
        ASSERT_NE(style, nullptr) << c.kind;
        const auto icon = [&](OVStyle::Property property) {
            return style->Find(OVStyle::kIcon, OVStyle::kNormal, property);
        };
        EXPECT_EQ(std::get<int32_t>(*icon(OVStyle::kIconType)), c.iconType);
        EXPECT_EQ(std::get<OVStyle::Length>(*icon(OVStyle::kWidth)).value, c.width);
        EXPECT_EQ(std::get<OVStyle::Length>(*icon(OVStyle::kRight)).value, 0);
        const OVStyle::Value* margin = style->Find(OVStyle::kText, OVStyle::kNormal, OVStyle::kMarginRight);
        ASSERT_NE(margin, nullptr);
        EXPECT_EQ(std::get<OVStyle::Length>(*margin).value, c.width);
    }
    EXPECT_EQ(theme.GetStyle(OVStyle::kField), nullptr);

    // An unknown icon, a negative width, a value that is no colour, and a line without its colour.
    // Each has at least two values, as the failure text reads the second.
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"star", "18", "#000000"}, {"arrow", "-2", "#000000"}, {"arrow", "18", "blue"},
          {"arrow", "18"}})
        EXPECT_TRUE(ovbuild::ApplyThemeStyle({"dropdown", "icon", bad}, theme)) << bad[0] << " " << bad[1];
}

} // namespace

TEST(SolutionDescription, CustomMenusReadTheirItemsShortcutsAndSets) {
    // The new lines follow the good solution, so its script "Start" can be used by the items. The
    // submenu in People names the menu Extra, which is defined after it: like a lookup, a menu may
    // be named before its own line.
    const std::string text = std::string(kGoodSolution) + R"(menu Edit standard=2
menu People modes=browse,find title="Our People"
    item "Start Over" script=Start key=Ctrl+Shift+s
    item "Copy Text" command=57634 fixed
    item "Own Paste" command=57637 script=Start replace key=F12
    separator
    submenu More menu=Extra
menu Extra modes=find
    item Again script=Start key=Alt+Home
menuset "People Menus" menus=Edit;People default
script "Use Menus"
    step "Install Menu Set" "People Menus"
)";
    Solution solution;
    ASSERT_EQ(Parse(text, &solution), std::vector<std::string>{});
    ASSERT_EQ(solution.menus.size(), 3u);
    EXPECT_EQ(solution.menus[0].standard, 2);
    const MenuDef& people = solution.menus[1];
    EXPECT_EQ(people.title, "Our People");
    // The two modes are kept as bits joined in one number, so browse and find together give 0x18.
    EXPECT_EQ(people.modes, 0x18u);
    ASSERT_EQ(people.items.size(), 5u);
    struct Case {
        size_t index;
        MenuItemDef::Kind kind;
        uint32_t command;
        bool replace, fixed;
        uint16_t key, modifiers;
    };
    // Ctrl and Shift together give the bits 0x4 and 0x1, and the letter is kept as a capital
    // although it was written small. F12 has no character and gets the code 0xE016. An item
    // without command= has the command 0. The separator and the submenu count as items, so they
    // have indexes of their own. Item 2 has both a command and a script and therefore needs the
    // word replace.
    const Case cases[] = {
        {0, MenuItemDef::Kind::kItem, 0, false, false, 'S', 0x4 | 0x1},
        {1, MenuItemDef::Kind::kItem, 57634, false, true, 0, 0},
        {2, MenuItemDef::Kind::kItem, 57637, true, false, 0xE016, 0},
        {3, MenuItemDef::Kind::kSeparator, 0, false, false, 0, 0},
        {4, MenuItemDef::Kind::kSubmenu, 0, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        const MenuItemDef& item = people.items[c.index];
        EXPECT_EQ(item.kind, c.kind) << c.index;
        EXPECT_EQ(item.command, c.command) << c.index;
        EXPECT_EQ(item.replace, c.replace) << c.index;
        EXPECT_EQ(item.fixed, c.fixed) << c.index;
        EXPECT_EQ(item.key, c.key) << c.index;
        EXPECT_EQ(item.modifiers, c.modifiers) << c.index;
    }
    // Home, like F12, is kept as a code of its own, and Alt as the bit 0x2.
    EXPECT_EQ(solution.menus[2].items[0].key, 0xE003);
    EXPECT_EQ(solution.menus[2].items[0].modifiers, 0x2);
    ASSERT_EQ(solution.menuSets.size(), 1u);
    // The menus are kept by name and in the order of the line, which is separated by semicolons.
    EXPECT_EQ(solution.menuSets[0].menus, (std::vector<std::string>{"Edit", "People"}));
    EXPECT_TRUE(solution.menuSets[0].isDefault);
    // The script of this text comes after "Start", so it is the last one. Its step names a menu
    // set that must be defined.
    EXPECT_EQ(solution.scripts.back().steps[0].stepId, 142);
}

TEST(SolutionDescription, MalformedMenusAreReportedWithTheirLine) {
    // Adds one line to the 17 of the good solution, so the first line of each case is the
    // nineteenth.
    const std::string base = std::string(kGoodSolution) + "menu People\n"; // line 18
    struct Case {
        const char* lines; // after the menu line
        const char* expected;
    };
    const Case cases[] = {
        {"    item Nothing\n", "sol.txt:19: an item needs command= or script="},
        {"    item X command=12\n", "sol.txt:19: command= takes the number"},
        {"    item X command=57634 script=Start\n", "sol.txt:19: an item with command= and script= replaces"},
        {"    item X script=Start replace\n", "sol.txt:19: replace needs both"},
        {"    item X script=Start key=Ctrl+\n", "sol.txt:19: key= takes a shortcut"},
        {"    item X script=Start key=Hyper+A\n", "sol.txt:19: key= takes a shortcut"},
        {"    item X script=Start key=F16\n", "sol.txt:19: key= takes a shortcut"},
        {"    item X script=Nope\n", "sol.txt:19: no script \"Nope\""},
        {"    submenu X menu=Nope\n", "sol.txt:19: no menu \"Nope\""},
        {"menuset S menus=People;Nope\n", "sol.txt:19: no menu \"Nope\""},
        {"menu people\n", "sol.txt:19: a menu \"people\" is already defined at line 18"},
        // Two items of one set with one shortcut: the second would never run.
        {"    item A script=Start key=Ctrl+K\n    item B script=Start key=ctrl+k\nmenuset S menus=People\n",
         "sol.txt:20: key= takes a shortcut"},
        {"    item A script=Start key=Ctrl+K\n    item B script=Start key=Ctrl+K\nmenuset S menus=People\n",
         "sol.txt:20: the menu set \"S\" already gives Ctrl+K to the item at line 19"},
        {"script S2\n    step \"Install Menu Set\" Nope\n", "sol.txt:20: no menu set \"Nope\""},
    };
    for (const Case& c : cases) {
        // A case may hold several lines, each with its own line break. As with the other malformed
        // lines, only the first problem is compared, and only its beginning.
        const std::vector<std::string> problems = Parse(base + c.lines);
        ASSERT_FALSE(problems.empty()) << c.lines;
        EXPECT_EQ(problems[0].rfind(c.expected, 0), 0u) << "got: " << problems[0];
    }
}
