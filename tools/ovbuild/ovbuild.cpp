// ovbuild: builds a database file from a solution description.
//
//   ovbuild [--force] [--no-autologin] [--formats <language>] [--format <version>]
//           <description> <database file>
//
// --no-autologin builds the file with no account logging in on its own, so
// that opening it always asks for an account and its password.
// --formats records that the file's numbers, dates and times were made in
// the formats of another language (a language number, 1 to 65535, as files
// store it: 7 German, 12 French, ...); a machine of another language then
// offers to show them in its own formats.
// --format writes the file in the stored form of an older file version (7,
// 11, 1200 to 1207), as a file the program converts before it opens it.
//
// A description is UTF-8 text, one statement a line; '#' starts a comment
// line. A line is a keyword and its words; a word with blanks goes in double
// quotes (with \" and \\ inside), key=value words are settings, and indented
// lines belong to the block above them:
//
//   table <name>                          a table, with its fields:
//       field <name> text|number|date|time|timestamp|container
//   occurrence <name> table=<table>       a table occurrence
//   valuelist <name>                      a value list of custom values:
//       value <text>
//   valuelist <name> field=<field>        a value list of a field's values
//   account <name> access=full|dataentry [autologin] [hash=<hash>] [noaccess=<layout>;...]
//                                         an account; with a password only as
//                                         its hash, pbkdf2-sha256:<rounds>:<salt>:<hash>
//                                         (PBKDF2-HMAC-SHA256, salt and hash in hex);
//                                         dataentry: the set "[Data Entry Only]",
//                                         which works with records but only views
//                                         layouts and may not manage them;
//                                         noaccess: a data-entry set of the
//                                         account's own, in which those layouts
//                                         show no access
//   layout <name> occurrence=<occurrence> view=form|list|table width=<width> [ruler]
//                                         ruler: the text ruler shows over the
//                                         field being typed into
//       part header|body|footer height=<height>   in this order, stacked from 0
//       text <text> at=<left>,<top> size=<width>,<height>
//       field <field> at=<left>,<top> size=<width>,<height>
//             [valuelist=<name>] [othervalue] [editvalues] [autocomplete]
//   script <name>
//       step "Go to Layout" <layout>  |  step "Show All Records"
//       step "Go to Record/Request/Page" First|Last|Previous|Next
//       step "Scroll Window" Home|End|"Page Up"|"Page Down"|"To Selection"
//       step "New Window" <layout> [style=document|card]
//   records <table> file=<file name>      a CSV file beside the description
//
// A records file is CSV: a header line of field names, then a record a line.
// Numbers are written 12 or -3.25, dates YYYY-MM-DD, times HH:MM:SS,
// timestamps "YYYY-MM-DD HH:MM:SS"; a container names a .png, .jpg, .jpeg or
// .gif file in the images folder beside the description (photos and GIFs go
// in as Insert Picture stores them, a photo with the thumbnail it carries);
// an empty value stays empty.
//
// Everything is read and checked, with the records and pictures, before any
// file is made; every problem is printed as "file:line: problem" and the exit
// status is 1. The file is written under a temporary name beside the output
// and renamed into place once complete; an existing file is replaced only
// with --force. The records go in one transaction.

#include "OlderForm.h"
#include "SolutionBuilder.h"

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
    bool force = false;
    bool autoLogin = true;
    int32_t formatsLanguage = 0;
    int32_t formatVersion = 0;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--force") {
            force = true;
        } else if (argument == "--no-autologin") {
            autoLogin = false;
        } else if (argument == "--formats") {
            const std::string_view value = i + 1 < argc ? std::string_view(argv[++i]) : std::string_view();
            const auto [end, failure] = std::from_chars(value.data(), value.data() + value.size(), formatsLanguage);
            if (value.empty() || failure != std::errc() || end != value.data() + value.size() ||
                formatsLanguage < 1 || formatsLanguage > 0xFFFF) {
                std::fprintf(stderr, "ovbuild: --formats takes a language number from 1 to 65535\n");
                return 2;
            }
        } else if (argument == "--format") {
            const std::string_view value = i + 1 < argc ? std::string_view(argv[++i]) : std::string_view();
            const auto [end, failure] = std::from_chars(value.data(), value.data() + value.size(), formatVersion);
            if (value.empty() || failure != std::errc() || end != value.data() + value.size() ||
                !ovbuild::IsOlderFormVersion(formatVersion)) {
                std::fprintf(stderr, "ovbuild: --format takes an older file version: 7, 11 or 1200 to 1207\n");
                return 2;
            }
        } else if (argument.starts_with("-")) {
            std::fprintf(stderr, "ovbuild: unknown option %s\n", argv[i]);
            return 2;
        } else {
            paths.emplace_back(argument);
        }
    }
    if (paths.size() != 2) {
        std::fprintf(stderr, "usage: ovbuild [--force] [--no-autologin] [--formats <language>] [--format <version>] "
                             "<description> <database file>\n");
        return 2;
    }
    std::vector<std::string> problems;
    if (!ovbuild::BuildSolution(paths[0], paths[1], force, problems, autoLogin, formatsLanguage,
                                static_cast<uint16_t>(formatVersion))) {
        for (const std::string& problem : problems)
            std::fprintf(stderr, "%s\n", problem.c_str());
        return 1;
    }
    return 0;
}
