// Writes the sample workbook that the workbook import runs read: a worksheet
// "People" of names, birth dates and ages under a row of names, a worksheet
// "Towns", and the named range "Adults", which leaves the last person out.
// Usage: sampleworkbook <file.xlsx>
#include <xlsxwriter.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: sampleworkbook <file.xlsx>\n");
        return 2;
    }
    lxw_workbook* book = workbook_new(argv[1]);
    if (!book) {
        std::fprintf(stderr, "sampleworkbook: cannot write %s\n", argv[1]);
        return 1;
    }
    lxw_worksheet* people = workbook_add_worksheet(book, "People");
    (void)workbook_add_worksheet(book, "Towns");
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "d mmm yyyy");
    const char* heads[] = {"Name", "Born", "Age"};
    for (lxw_col_t c = 0; c < 3; ++c)
        worksheet_write_string(people, 0, c, heads[c], nullptr);
    lxw_datetime born[] = {{1990, 5, 1, 0, 0, 0}, {1985, 12, 31, 0, 0, 0}, {2001, 2, 3, 0, 0, 0}};
    const char* names[] = {"Ada", "Ben", "Cy"};
    const double ages[] = {35, 40, 24};
    for (lxw_row_t r = 0; r < 3; ++r) {
        worksheet_write_string(people, r + 1, 0, names[r], nullptr);
        worksheet_write_datetime(people, r + 1, 1, &born[r], date);
        worksheet_write_number(people, r + 1, 2, ages[r], nullptr);
    }
    workbook_define_name(book, "Adults", "=People!$A$1:$C$3");
    const lxw_error closed = workbook_close(book);
    if (closed != LXW_NO_ERROR) {
        std::fprintf(stderr, "sampleworkbook: %s\n", lxw_strerror(closed));
        return 1;
    }
    return 0;
}
