#pragma once

// The toolkit's resource manager: where the toolkit's own texts (its dialogs,
// menus and tooltips) come from. One manager is installed at a time.

#include <string>

/// The built-in texts of the toolkit.
class CXTPResourceManager {
public:
    CXTPResourceManager() = default;
    virtual ~CXTPResourceManager() = default;
    CXTPResourceManager(const CXTPResourceManager&) = delete;
    CXTPResourceManager& operator=(const CXTPResourceManager&) = delete;

    /// Installs a manager, which the toolkit then owns; the one it replaces is
    /// deleted. None puts a plain manager back.
    static void SetResourceManager(CXTPResourceManager* pResourceManager);

    /// Lets go of what the manager has loaded; it stays installed.
    virtual void Close() { m_bClosed = true; }
    bool IsClosed() const { return m_bClosed; }

private:
    bool m_bClosed{false};
};

/// The toolkit's texts translated in an XML file. The toolkit shows none of its
/// own texts here, so the file is only remembered; a missing one is no error.
class CXTPResourceManagerXML : public CXTPResourceManager {
public:
    explicit CXTPResourceManagerXML(const std::u16string& path) : m_strPath(path) {}

    const std::u16string& GetPath() const { return m_strPath; }

private:
    std::u16string m_strPath;
};

/// The installed manager: a plain one until another is installed.
CXTPResourceManager* XTPResourceManager();
