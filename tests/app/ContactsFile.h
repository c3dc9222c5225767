#pragma once

// A copy of the sample with any number of contacts, written straight into the
// file's table: large files made in seconds for tests and benchmarks alike.

#include "dbcore/KTKey.h"

#include <cstdint>
#include <string>

namespace ContactsFile {

/// The Contacts table of the sample: its occurrence, its base table and the
/// fields every made contact fills.
struct FieldKeys {
    Quarn::KTSerialKey<9> occurrence;
    Quarn::KTSerialKey<9> table;
    Quarn::KTSerialKey<9> first, last, company, email, phone, city, category, orders, since;
};

/// Reads the keys from the file at `path`, opened with an engine session of its own.
bool ReadFieldKeys(const std::string& path, FieldKeys& keys);

/// Replaces the contacts of the sample copy at `path` with `count` made-up
/// ones (serials 1 to `count`), in one transaction. Every contact has a first
/// and a last name (in no particular order), a company, an e-mail address, a
/// phone number, a city, a category, a number of orders and a date; the same
/// serial always gets the same contact. False with the reason in `error`.
bool Fill(const std::string& path, uint64_t count, std::string& error);

/// The last name Fill gives the contact of `serial`.
std::string LastNameOf(uint64_t serial);

} // namespace ContactsFile
