// The editing model: cell edits, strokes, the width, undo and redo, and the
// text and map it gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edit.h"
#include "level_text.h"
#include "test_play.h"

namespace
{

// 6 columns: a floor in rows 6 and 7, a power-up 'a' at column 1, row 5.
const std::vector<std::string> small_level = {
    "......", "......", "......", "......", "......", ".a....", "######", "######",
};

// The edited level and its history are state behind free functions, so the fixture holds nothing
// itself. Loading the rows before each test also empties the undo history and clears the modified
// mark, which the counts in these tests rely on.
class EditModel : public ::testing::Test
{
  protected:
    void SetUp() override { edit_load_rows(small_level); }
};

// The cases run in order on one level without a reload, so a case sees what the earlier ones left.
TEST_F(EditModel, CellEditsChangeOnlyWhatTheyMay)
{
    // `changes` is what edit_set must return, and `after` is what the cell must then read. A cell
    // outside the level reads as '.', so a refused edit there still has a value to compare.
    struct CASE {
        int column, row;
        char cell;
        bool changes;
        char after;
    } cases[] = {
        {2, 5, '#', true, '#'},                            // empty to solid
        {0, 7, '#', false, '#'},                           // solid already
        {1, 5, 'c', true, 'c'},                            // one power-up for another
        {3, 6, 'b', true, 'b'},                            // a power-up where the floor was
        {3, 6, '.', true, '.'},                            // emptied again
        {6, 0, '#', false, '.'},                           // right of the level
        {-1, 0, '#', false, '.'}, {0, 8, '#', false, '.'}, // below row 7
        {4, 4, 'e', false, '.'},                           // no such power-up
        {4, 4, 'x', false, '.'},
    };
    // Order matters for column 3, row 6: it goes from '#' to 'b' and then from 'b' to '.', so the
    // second of those cases needs the first.
    for (const CASE &c : cases) {
        EXPECT_EQ(edit_set(c.column, c.row, c.cell), c.changes) << c.column << "," << c.row << " " << c.cell;
        EXPECT_EQ(edit_cell(c.column, c.row), c.after) << c.column << "," << c.row;
    }
    // The first, third, fourth and fifth cases change a cell; the refused ones must leave no step,
    // which makes 4.
    EXPECT_EQ(edit_undo_count(), 4);
}

TEST_F(EditModel, AStrokeIsOneStepOfUndo)
{
    // Five cells change before the stroke ends, four filled in row 3 and the power-up removed in
    // row 5. They count as one step, and the 'd' set after the end is the second.
    edit_stroke_begin();
    for (int column = 0; column < 4; column++)
        edit_set(column, 3, '#');
    edit_set(1, 5, '.');
    edit_stroke_end();
    edit_set(5, 0, 'd');
    ASSERT_EQ(edit_undo_count(), 2);

    // The first undo takes back the 'd' alone, so row 3 is still filled.
    EXPECT_TRUE(edit_undo());
    EXPECT_EQ(edit_cell(5, 0), '.');
    EXPECT_EQ(edit_cell(0, 3), '#');
    EXPECT_TRUE(edit_undo());
    EXPECT_EQ(edit_rows(), small_level);
    EXPECT_FALSE(edit_undo());

    // One redo must bring back both parts of the stroke, the filled cells and the removed
    // power-up, but not the later 'd'.
    EXPECT_TRUE(edit_redo());
    EXPECT_EQ(edit_rows()[3], "####..");
    EXPECT_EQ(edit_cell(1, 5), '.');
}

// A stroke with no real change must not be recorded, or an undo would seem to do nothing.
TEST_F(EditModel, AnEmptyStrokeLeavesNoStep)
{
    edit_stroke_begin();
    edit_set(0, 7, '#'); // solid already
    edit_stroke_end();
    EXPECT_EQ(edit_undo_count(), 0);
}

TEST_F(EditModel, HundredsOfStepsUndoAndRedoInOrder)
{
    // seen[0] is the loaded level and seen[i] the level after step i, so undoing step i must give
    // seen[i - 1].
    std::vector<std::vector<std::string>> seen = {edit_rows()};
    for (int i = 0; i < 150; i++) {
        // Cells filled and emptied, power-ups and widths, so each step differs.
        int column = i % edit_width(), row = i % 5;
        // The new cell always differs from the old one, because an edit that changes nothing
        // returns false and would fail the assertion below. At i = 0 the cell is empty and 0 % 3
        // is 0, so it gets 'b'; at i = 1 it gets '#'.
        char next = edit_cell(column, row) != '.' ? '.' : (i % 3 ? '#' : 'b');
        // Every tenth step widens by one column instead, 15 times in all, so the width goes from 6
        // to 21 and later steps reach the new columns.
        if (i % 10 == 9)
            ASSERT_TRUE(edit_widen(1));
        else
            ASSERT_TRUE(edit_set(column, row, next));
        seen.push_back(edit_rows());
    }
    for (int i = 150; i > 0; i--) {
        ASSERT_TRUE(edit_undo()) << i;
        ASSERT_EQ(edit_rows(), seen[i - 1]) << "after undoing step " << i;
    }
    // With the 150 steps undone the level is the loaded one again, so it no longer counts as
    // modified.
    EXPECT_FALSE(edit_modified());
    for (int i = 1; i <= 150; i++) {
        ASSERT_TRUE(edit_redo());
        ASSERT_EQ(edit_rows(), seen[i]);
    }
    EXPECT_FALSE(edit_redo());
}

TEST_F(EditModel, ANewChangeForgetsWhatWasUndone)
{
    // The undone '#' at column 0 could be redone until the edit at column 1, which must drop it.
    edit_set(0, 0, '#');
    edit_undo();
    edit_set(1, 0, '#');
    EXPECT_FALSE(edit_redo());
    EXPECT_EQ(edit_cell(0, 0), '.');
}

TEST_F(EditModel, UndoKeepsTheNewestStepsOnly)
{
    // Row 0 is filled from left to right in six steps, emptied in the next six, and so on, so each
    // step is a real change and adds to the history.
    for (int i = 0; i < EDIT_UNDO_STEPS + 20; i++)
        ASSERT_TRUE(edit_set(i % 6, 0, (i / 6) % 2 ? '.' : '#'));
    EXPECT_EQ(edit_undo_count(), EDIT_UNDO_STEPS);
    // The first 20 steps can't be undone. They fill, empty and fill the row and then empty columns
    // 0 and 1, so undoing stops at "..####" and not at the loaded "......".
    while (edit_undo()) {
    }
    // The 20 oldest steps are gone: the level is as after them.
    EXPECT_TRUE(edit_modified());
}

TEST_F(EditModel, NarrowingCutsColumnsAndUndoBringsThemBack)
{
    edit_set(5, 2, 'c');
    // Columns 4 and 5 go, and the 'c' with them, so only the 'a' at column 1 is still counted.
    ASSERT_TRUE(edit_narrow(2));
    EXPECT_EQ(edit_width(), 4);
    EXPECT_EQ(edit_powerup_count(), 1);
    ASSERT_TRUE(edit_widen(3));
    EXPECT_EQ(edit_rows()[7], "####...") << "new columns are empty";
    // The two undos take back the widening and then the narrowing; the 'c' was set before both and
    // so comes back with its column.
    edit_undo();
    edit_undo();
    EXPECT_EQ(edit_width(), 6);
    EXPECT_EQ(edit_cell(5, 2), 'c');
    EXPECT_EQ(edit_cell(5, 7), '#');
}

TEST_F(EditModel, TheWidthStaysBetweenOneAndTheWidestMap)
{
    // A change too large is cut to the limit and still returns true; false means that the width
    // did not change.
    EXPECT_TRUE(edit_narrow(100));
    EXPECT_EQ(edit_width(), 1);
    EXPECT_FALSE(edit_narrow(1));
    EXPECT_FALSE(edit_widen(0));
    EXPECT_TRUE(edit_widen(EDIT_MAX_WIDTH + 5));
    EXPECT_EQ(edit_width(), EDIT_MAX_WIDTH);
    EXPECT_FALSE(edit_widen(1));
}

TEST_F(EditModel, NoMorePowerUpsThanTheMapHolds)
{
    // The level is widened first because six columns are too few to reach the limit in row 0, and
    // column 60 is used below.
    edit_widen(100);
    int placed = 1; // 'a' of the level
    for (int column = 0; column < edit_width() && placed < MAX_POWERUPS; column++)
        placed += edit_set(column, 0, 'b') ? 1 : 0;
    ASSERT_EQ(edit_powerup_count(), MAX_POWERUPS);
    // The cell is empty and inside the level, so only the limit can refuse it. The same edit
    // succeeds at the end, after one power-up has been removed.
    EXPECT_FALSE(edit_set(60, 1, 'a'));
    EXPECT_TRUE(edit_set(0, 0, 'd')) << "one power-up for another is no more";
    EXPECT_TRUE(edit_set(0, 0, '.'));
    EXPECT_TRUE(edit_set(60, 1, 'a'));
}

TEST_F(EditModel, ModifiedUntilSavedOrUndoneToTheSavedLevel)
{
    EXPECT_FALSE(edit_modified());
    edit_set(0, 0, '#');
    EXPECT_TRUE(edit_modified());
    edit_undo();
    EXPECT_FALSE(edit_modified());
    edit_redo();
    // The saved level is now the one with the '#', so undoing moves away from it and counts as a
    // modification.
    edit_mark_saved();
    EXPECT_FALSE(edit_modified());
    edit_undo();
    EXPECT_TRUE(edit_modified());
}

TEST(EditText, CommentsAndLineEndsStayWhereTheyWere)
{
    const std::string source = "; ruler 012345\r\n"
                               "......\r\n......\r\n......\r\n\r\n; between rows\r\n"
                               "......\r\n......\r\n.a....\r\n######\r\n######\r\n"
                               "; the end\r\n";
    ASSERT_TRUE(edit_load_text("source.txt", source));
    EXPECT_EQ(edit_text(), source) << "an unchanged level gives its text back byte for byte";

    // Only the eight rows are rewritten, to 8 columns. The comments, the blank line and the CRLF
    // line ends stay, and so does the ruler, which still counts six columns.
    edit_widen(2);
    edit_set(7, 0, 'c');
    EXPECT_EQ(edit_text(), "; ruler 012345\r\n"
                           ".......c\r\n........\r\n........\r\n\r\n; between rows\r\n"
                           "........\r\n........\r\n.a......\r\n######..\r\n######..\r\n"
                           "; the end\r\n");
}

TEST(EditText, ALevelWithoutASourceIsItsRows)
{
    edit_load_rows(small_level);
    std::string rows;
    for (const std::string &row : small_level)
        rows += row + "\n";
    EXPECT_EQ(edit_text(), rows);
}

TEST(EditText, BadTextKeepsTheLevelBefore)
{
    edit_load_rows(small_level);
    edit_set(0, 0, '#');
    // A single row is no level. The failed load must leave both the edited cell and its undo step
    // in place.
    EXPECT_FALSE(edit_load_text("bad.txt", "......\n"));
    EXPECT_EQ(edit_cell(0, 0), '#');
    EXPECT_EQ(edit_undo_count(), 1);
}

TEST(EditMap, TheMapIsWhatTheCompilerMakesOfTheText)
{
    edit_load_rows(small_level);
    edit_set(4, 5, 'd');
    edit_set(2, 2, '#');
    edit_widen(1);
    MAP *map = edit_map();
    LEVEL_TEXT level;
    // The edited text takes the parser and builder's way to a map, which must equal the one
    // edit_map makes directly.
    ASSERT_TRUE(level_parse("edited", edit_text(), &level));
    MAP *compiled = level_build("edited", level);
    ASSERT_TRUE(map && compiled);
    EXPECT_TRUE(level_maps_equal(map, compiled));
    EXPECT_EQ(map->width, 7);
    // The 'a' in column 1 takes slot 0, so the 'd' in column 4 is in slot 1.
    EXPECT_EQ(map_powerup(map, 4, 5), 1) << "power-ups fill slots column by column";
    map_destroy(&map);
    map_destroy(&compiled);
}

} // namespace
