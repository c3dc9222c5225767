// Text lines against a page break: which are drawn on the page, which wait
// for the next, and how far the held ones push the rest of the part down.
#include "print/PageBreakFunctors.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Quarn::Coord;

struct Line {
    double top;
    double bottom;
    bool drawn;
};

TEST(PageBreakTest, ALineTheBreakWouldCutWaitsForTheNextPage) {
    // The part starts at 100, the page breaks at 300; this page resumes it at 120.
    const Line lines[] = {
        {90, 110, false},   // printed by the page before
        {110, 130, true},   // reaches below the resume position
        {250, 270, true},   // above the break
        {289.5, 310, false}, // cut by the break: held back, 11 points
        {280, 305, false},  // held back, 21 points
        {150, 450, true},   // overlaps by more than 125 points: cut, not held
        {100, 320, true},   // starts at the part's top: holding it back would never end
    };
    DrawPageBreakFunctor functor;
    EXPECT_TRUE(functor(IPageBreakFunctor::kDrawLine, 90, 110)) << "without a break every line is drawn";
    EXPECT_FALSE(functor(IPageBreakFunctor::kHasBreak, 0, 0));
    functor.SetBreak(100, 300, 120);
    EXPECT_TRUE(functor(IPageBreakFunctor::kHasBreak, 0, 0));
    for (const Line& line : lines)
        EXPECT_EQ(functor(IPageBreakFunctor::kDrawLine, line.top, line.bottom), line.drawn) << line.top;
    EXPECT_EQ(functor.GetLargestPush(), 21);
    functor.ClearBreak();
    EXPECT_FALSE(functor(IPageBreakFunctor::kHasBreak, 0, 0));
    EXPECT_TRUE(functor(IPageBreakFunctor::kDrawLine, 289.5, 310));
}

TEST(PageBreakTest, PrintingBreaksOnlyPartsInTheBodyAndNotesTheLinesAroundTheBreak) {
    struct Case {
        int32_t kind;
        bool breaks;
    };
    for (const Case c : {Case{1, false}, Case{2, true}, Case{4, true}, Case{6, true}, Case{7, false}}) {
        DSDocPrintableBreakFunctor functor;
        functor.SetBreakKind(c.kind);
        functor.SetBreak(100, 300, 150);
        EXPECT_EQ(functor(IPageBreakFunctor::kDrawLine, 120, 140), !c.breaks) << c.kind;
        EXPECT_EQ(functor(IPageBreakFunctor::kDrawLine, 295, 310), !c.breaks) << c.kind;
    }
    DSDocPrintableBreakFunctor functor;
    functor.SetBreakKind(4);
    functor.SetBreak(100, 300, 150);
    for (const Line& line : {Line{160, 180, true}, Line{180, 200, true}, Line{295, 310, false}})
        EXPECT_EQ(functor(IPageBreakFunctor::kDrawLine, line.top, line.bottom), line.drawn) << line.top;
    EXPECT_EQ(functor.GetLastDrawnLine(), 200);
    EXPECT_EQ(functor.GetFirstHeldLine(), 295);
}

} // namespace
