/*
 * Turns the first table of a web page into tab text and lets the base translator read that text as
 * its records. OpenTranslator loads the whole page into memory, TableAsTabText parses it into a
 * libxml2 tree, and FirstTable, CollectRows and CellText walk the tree to build the text.
 * OpenConverted then takes the text over, so later restarts read it again without parsing the page
 * a second time.
 */
#include "ovengine/OVImportHTML.h"

#include "ovengine/OVTranslationData.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <fstream>
#include <memory>
#include <string_view>

namespace Quarn {

namespace {

void QuietHTML(void*, const char*, ...) {}

bool IsNamed(const xmlNode* node, std::string_view name) {
    return node->type == XML_ELEMENT_NODE && node->name &&
           std::string_view(reinterpret_cast<const char*>(node->name)) == name;
}

// Depth first, in page order: a node is tested before its children and its children before its
// next sibling, so an outer table is found before one nested in it.
const xmlNode* FirstTable(const xmlNode* node) {
    for (; node; node = node->next) {
        if (IsNamed(node, "table")) return node;
        if (const xmlNode* inner = FirstTable(node->children)) return inner;
    }
    return nullptr;
}

// The text under a node, each run of white space one blank.
void CellText(const xmlNode* node, std::string& text, bool& pendingBlank) {
    for (; node; node = node->next) {
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
            for (const xmlChar* c = node->content; c && *c; ++c) {
                if (*c == ' ' || *c == '\t' || *c == '\n' || *c == '\r' || *c == '\f') {
                    pendingBlank = true;
                    continue;
                }
                // The blank is written just before the next visible character, so leading and
                // trailing white space leaves nothing. The flag lives across nodes: "a <b>b</b>"
                // gives "a b", while "a<b>b</b>" gives "ab".
                if (pendingBlank && !text.empty()) text += ' ';
                pendingBlank = false;
                text += char(*c);
            }
        } else if (node->type == XML_ELEMENT_NODE) {
            // Script and style text is no cell's content.
            if (IsNamed(node, "script") || IsNamed(node, "style")) continue;
            // A line break or a block's edge parts words as white space does.
            const bool block = IsNamed(node, "br") || IsNamed(node, "p") || IsNamed(node, "div") ||
                               IsNamed(node, "li") || IsNamed(node, "table") || IsNamed(node, "tr") ||
                               IsNamed(node, "td") || IsNamed(node, "th");
            pendingBlank = pendingBlank || block;
            CellText(node->children, text, pendingBlank);
            pendingBlank = pendingBlank || block;
        }
    }
}

// The rows of the table, its sections' rows in order; a nested table's rows
// are its own.
void CollectRows(const xmlNode* node, std::string& out) {
    for (; node; node = node->next) {
        if (IsNamed(node, "table")) continue;
        if (!IsNamed(node, "tr")) {
            // Sections and other wrappers are entered to reach their rows; a row itself is not
            // entered here, so rows inside its cells do not become records.
            CollectRows(node->children, out);
            continue;
        }
        bool first = true;
        for (const xmlNode* cell = node->children; cell; cell = cell->next) {
            if (!IsNamed(cell, "td") && !IsNamed(cell, "th")) continue;
            if (!first) out += '\t';
            first = false;
            std::string text;
            bool blank = false;
            CellText(cell->children, text, blank);
            AppendTabTextValue(out, text);
        }
        out += "\r\n";
    }
}

struct HTMLDocFree {
    void operator()(xmlDocPtr doc) const { xmlFreeDoc(doc); }
};

} // namespace

OVImportHTML::OVImportHTML() : OVImportTranslator(OVTranslationData::FTTabSep) {}

bool OVImportHTML::TableAsTabText(const std::string& page, std::string& text) {
    text.clear();
    // The limit is 268,435,456 bytes, which also keeps the size within the int that htmlReadMemory
    // takes.
    if (page.size() > kMaxBytes) return false;
    xmlSetGenericErrorFunc(nullptr, QuietHTML);
    // No network, no notes printed; a page that names no character set is
    // read as UTF-8.
    std::unique_ptr<xmlDoc, HTMLDocFree> doc(
        htmlReadMemory(page.data(), int(page.size()), nullptr, nullptr,
                       HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NOBLANKS));
    if (!doc) return false;
    // A page without a table still succeeds, with the text left empty.
    if (const xmlNode* table = FirstTable(xmlDocGetRootElement(doc.get())))
        CollectRows(table->children, text);
    return true;
}

DBError OVImportHTML::OpenTranslator(const UniversalPath& path) {
    std::ifstream in(path.GetPlatformFormat(), std::ios::binary);
    if (path.IsEmpty() || !in) return mError = DBError(DBError::kFileNotFound);
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) return mError = DBError(DBError::kFileNotFound);
    // Checked before the buffer is made, so an oversized page costs no memory.
    if (uint64_t(size) > kMaxBytes) return mError = DBError(DBError::kOutOfMemory);
    in.seekg(0);
    std::string page(size_t(size), '\0');
    if (!in.read(page.data(), size)) return mError = DBError(DBError::kFileNotFound);
    std::string text;
    if (!TableAsTabText(page, text)) return mError = DBError(OVImportManager::kFormatNotSupported);
    return OpenConverted(path, std::move(text));
}

} // namespace Quarn
