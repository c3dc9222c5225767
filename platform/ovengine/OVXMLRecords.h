#pragma once

#include "basekit/unistring.h"
#include "dbcore/DBError.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Quarn {

/// The program's own XML grammar for records (docs/xml-grammars.md): the
/// columns with their names, types and repetitions, then one element per
/// record with one value per column, each value one or more repetitions.
struct OVXMLRecords {
    struct Column {
        unistring name;
        /// A DBData type: text, number, date, time, timestamp or container.
        int32_t dataType{1};
        int32_t repetitions{1};
    };
    std::vector<Column> columns;
    /// Record by record, column by column, the repetitions' texts.
    std::vector<std::vector<std::vector<unistring>>> records;

    /// The grammar's word for a data type, and the type a word names (0 for none).
    static const char* TypeWord(int32_t dataType);
    static int32_t TypeFromWord(const unistring& word);

    /// Reads a document in the grammar through the engine's XML service.
    /// kMalformed for a document that is not well-formed XML or declares a
    /// document type; kNotInGrammar (with nothing kept) for one that is, but
    /// not in the grammar.
    DBError Read(const std::string& bytes);

    /// Starts a document: the declaration, the root naming the source, the columns.
    static std::string BeginDocument(const unistring& source, const std::vector<Column>& columns);
    /// One record; a value's repetitions after its first are written only
    /// when they are not empty.
    static void AppendRecord(std::string& document, const std::vector<std::vector<unistring>>& values);
    static void EndDocument(std::string& document);
};

} // namespace Quarn
