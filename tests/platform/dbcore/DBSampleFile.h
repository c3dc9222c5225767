/*
 * Makes one known database file that tests can open and compare against. The small value functions
 * depend on nothing but the contact number i, so a test can call them again after reopening the
 * file and get the very value that was stored. BuildFile goes from schema to data: tables first,
 * then fields, occurrences and a value list, then records, because later steps use the keys that
 * earlier ones wrote into Keys. Those keys are also the caller's way back to what was made.
 */
#pragma once

#include "dbcore/DBAuthenticationInfo.h"
#include "dbcore/DBData.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBSession.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/DBTableCatalog.h"
#include "dbcore/DBValueListCatalog.h"

#include <gtest/gtest.h>

#include <string>

namespace DBSample {

using namespace Quarn;

inline const DBAuthenticationInfo kAdmin{u"Admin", u"s3cret"};
inline constexpr int kContactCount = 50;
// Serves both as the limit set on the Tags field and as the repetition each contact's tag is
// written to.
inline constexpr uint16_t kTagRepetitions = 3;
inline constexpr QuadChar kPictureType{"PNGf"};

/// The keys of what BuildFile makes.
struct Keys {
    KTSerialKey<9> contacts, notes;
    KTSerialKey<9> name, age, born, alarm, updated, photo, tags, score;
    KTSerialKey<9> noteText;
    // contactsAlias and contactsAgain are two occurrences of one table, so an occurrence key
    // cannot stand in for a table key.
    KTSerialKey<9> contactsAlias, notesAlias, contactsAgain;
    KTSerialKey<9> colours;
};

inline unistring Text(const std::string& text) {
    return unistring::FromUTF8(text);
}

/// The values of contact i (from 1), one per data type.
inline DBData Name(int i) {
    DBData data;
    data.SetAsText(Text("Person " + std::to_string(i)));
    return data;
}
inline DBData Age(int i) {
    DBData data;
    // The typed text keeps its trailing zero.
    data.SetAsText(Text(std::to_string(i) + ".50"), DBData::kTypeNumber);
    return data;
}
inline DBData Born(int i) {
    DBData data;
    // Month and day wrap separately: contact 12 gets month 1 and day 13, contact 50 gets 23 March.
    // The day stops at 28, so the date exists in every month.
    data.SetAsDate(DBData::DateToDays(1980, 1 + i % 12, 1 + i % 28));
    return data;
}
inline DBData Alarm(int i) {
    DBData data;
    data.SetAsTime(i * 60);
    return data;
}
inline DBData Updated(int i) {
    DBData data;
    // One hour and i seconds into the day that Born gives. The day number is lowered by one
    // because day 1 starts at second 0, and the 64-bit factor matters because more than 24,855
    // days in seconds no longer fit a signed 32-bit integer.
    data.SetAsTimestamp((Born(i).GetAsDate() - 1) * int64_t{86400} + 3600 + i);
    return data;
}
inline DBData Photo(int i) {
    DBData data;
    // The bytes differ from contact to contact; at contact 50 the highest is 52, so none wraps.
    data.SetAsContainer(kPictureType, {uint8_t(i), uint8_t(i + 1), uint8_t(i + 2)});
    return data;
}

/// A file with two tables, their fields, three table occurrences, a value
/// list and kContactCount contacts (and two notes), owned by the account
/// kAdmin. The session that made it has closed it when this returns.
inline void BuildFile(const UniversalPath& path, Keys& keys) {
    DBSession session;
    DBError error;
    RefCountedObjPtr<DBFileUser> user;
    // A failed ASSERT returns from BuildFile alone and leaves Keys partly filled; a caller that
    // must stop has to check for a fatal failure itself.
    ASSERT_FALSE(session.CreateFileUser(error, user, path, kAdmin).IsError()) << error.GetError();

    DBTableCatalog& tables = user->GetTableCatalog();
    ASSERT_FALSE(tables.CreateTable(u"Contacts", keys.contacts).IsError());
    ASSERT_FALSE(tables.CreateTable(u"Notes", keys.notes).IsError());
    DBFieldCatalog& contactFields = *user->GetFieldCatalog(keys.contacts);
    struct FieldToMake {
        const char16_t* name;
        int32_t dataType;
        KTSerialKey<9>* key;
    };
    const FieldToMake fields[] = {
        {u"Name", DBData::kTypeText, &keys.name},
        {u"Age", DBData::kTypeNumber, &keys.age},
        {u"Born", DBData::kTypeDate, &keys.born},
        {u"Alarm", DBData::kTypeTime, &keys.alarm},
        {u"Updated", DBData::kTypeTimestamp, &keys.updated},
        {u"Photo", DBData::kTypeContainer, &keys.photo},
        {u"Tags", DBData::kTypeText, &keys.tags},
    };
    for (const auto& field : fields)
        ASSERT_FALSE(contactFields.CreateField(field.name, field.dataType, *field.key).IsError());
    // Made apart from the loop because it needs a field type as well as a data type. The records
    // below write no value to it.
    ASSERT_FALSE(
        contactFields.CreateField(u"Score", DBData::kTypeNumber, keys.score, DBField::kFieldTypeCalculation)
            .IsError());
    ASSERT_FALSE(DBField(contactFields, keys.tags).SetMaxRepetitions(kTagRepetitions).IsError());
    ASSERT_FALSE(
        user->GetFieldCatalog(keys.notes)->CreateField(u"Text", DBData::kTypeText, keys.noteText).IsError());

    DBTableAliasCatalog& aliases = user->GetTableAliasCatalog();
    ASSERT_FALSE(aliases.CreateTableAlias(u"Contacts", keys.contacts, keys.contactsAlias).IsError());
    ASSERT_FALSE(aliases.CreateTableAlias(u"Notes", keys.notes, keys.notesAlias).IsError());
    ASSERT_FALSE(aliases.CreateTableAlias(u"Contacts 2", keys.contacts, keys.contactsAgain).IsError());
    ASSERT_FALSE(user->GetValueListCatalog()
                     .CreateValueList(u"Colours", {u"Red", u"Green", u"Blue"}, keys.colours)
                     .IsError());

    for (int i = 1; i <= kContactCount; ++i) {
        DBRecord record(*user, keys.contacts);
        ASSERT_FALSE(record.SetFieldData(keys.name, Name(i)).IsError());
        ASSERT_FALSE(record.SetFieldData(keys.age, Age(i)).IsError());
        ASSERT_FALSE(record.SetFieldData(keys.born, Born(i)).IsError());
        ASSERT_FALSE(record.SetFieldData(keys.alarm, Alarm(i)).IsError());
        ASSERT_FALSE(record.SetFieldData(keys.updated, Updated(i)).IsError());
        ASSERT_FALSE(record.SetFieldData(keys.photo, Photo(i)).IsError());
        DBData tag;
        tag.SetAsText(i % 2 ? u"odd" : u"even");
        ASSERT_FALSE(record.SetFieldData(keys.tags, tag, kTagRepetitions).IsError());
        ASSERT_FALSE(record.Commit().IsError());
        // Pins the numbering: records of the new table get keys 1, 2, 3 in order of commit, so
        // contact i can be fetched by key i.
        ASSERT_EQ(record.GetKey(), KTSerialKey<9>(uint64_t(i)));
    }
    for (const char16_t* text : {u"First note", u"Second note"}) {
        DBRecord note(*user, keys.notes);
        DBData data;
        data.SetAsText(text);
        ASSERT_FALSE(note.SetFieldData(keys.noteText, data).IsError());
        ASSERT_FALSE(note.Commit().IsError());
    }
}

} // namespace DBSample
