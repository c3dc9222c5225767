#pragma once

#include "basekit/unistring.h"

#include <cstdint>

/// Finds the first address in a text: a word that begins with a scheme of two
/// or more letters followed by ":" and more (or with "www.", read as http).
/// Punctuation that closes a sentence is not part of it. False when there is none.
bool XFindURL(const Quarn::unistring& text, Quarn::unistring& url);

/// An address taken apart as far as the program decides anything by it.
class XURLParser {
public:
    /// The program's own scheme; compared without case.
    static constexpr char16_t s_OVProtocol[] = u"OVP";

    explicit XURLParser(const Quarn::unistring& url);
    /// The scheme in lower case; empty for text that is no address.
    const Quarn::unistring& GetProtocol() const { return mProtocol; }
    bool IsValid() const { return !mProtocol.empty(); }
    bool IsOwnProtocol() const;
    /// An address of ours whose query names a script ("script=" with a name).
    bool NamesScript() const;
    /// Only web and mail addresses go to the system: never files, shares or
    /// programs, whatever scheme they come by.
    bool MaySend() const;
    /// Hands the address to the system's shell; 0 when it took it, else the
    /// shell's error. An address that may not be sent is refused with 3.
    int32_t SendURL() const;

private:
    Quarn::unistring mURL;
    Quarn::unistring mProtocol;
};
