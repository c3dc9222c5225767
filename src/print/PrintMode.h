#pragma once

#include "platkit/XHandle.h"
#include "win/WinPrint.h"

#include <cstdint>
#include <string_view>

/// The owner of one device mode: the public device-mode structure followed by
/// the driver's private part, in a movable handle. Without a handle every
/// getter answers its default and every setter does nothing, so that a program
/// without a printer keeps running. Setters change only their member; the
/// field mask is the caller's to extend.
class IPrintMode {
public:
    virtual IPrintMode* Clone() const = 0;
    virtual ~IPrintMode() = default;
    virtual uint32_t GetFields() const = 0;
    virtual void SetFields(uint32_t fields) = 0;
    virtual int GetOrientation() const = 0;
    virtual void SetOrientation(int value) = 0;
    virtual int GetPaperSize() const = 0;
    virtual void SetPaperSize(int value) = 0;
    virtual int GetPaperLength() const = 0;
    virtual void SetPaperLength(int value) = 0;
    virtual int GetPaperWidth() const = 0;
    virtual void SetPaperWidth(int value) = 0;
    virtual int GetScale() const = 0;
    virtual void SetScale(int value) = 0;
    virtual int GetCopies() const = 0;
    virtual void SetCopies(int value) = 0;
    virtual int GetDefaultSource() const = 0;
    virtual void SetDefaultSource(int value) = 0;
    virtual int GetCollate() const = 0;
    virtual void SetCollate(int value) = 0;
    virtual void* GetData() const = 0;
    /// Text of the kind's character width (UTF-16 for the wide kind, bytes for
    /// the 8-bit one), at most 31 characters kept.
    virtual void SetDeviceName(const void* text) = 0;
    /// The other's private part, when the two are compatible and of equal size.
    virtual void CopyDriverData(const IPrintMode& other) = 0;
    /// Same kind, both with data, same driver version and private size.
    virtual bool IsCompatible(const IPrintMode& other) const = 0;

    XHandle GetHandle() const { return mHandle; }
    bool HasData() const { return XGetHandleSize(mHandle) > 0; }

protected:
    IPrintMode() = default;
    explicit IPrintMode(XHandle handle) : mHandle(handle) {}
    XHandle mHandle{nullptr};
};

/// A wide device mode, the form written today.
class PrintMode : public IPrintMode {
public:
    PrintMode() = default;
    /// Takes the handle over.
    explicit PrintMode(XHandle handle) : IPrintMode(handle) {}
    ~PrintMode() override;
    PrintMode(const PrintMode&) = delete;
    PrintMode& operator=(const PrintMode&) = delete;

    /// Copies a global block's device mode (the block stays the caller's); none
    /// leaves no data.
    void SetFromGlobalHandle(HGLOBAL block);

    IPrintMode* Clone() const override;
    uint32_t GetFields() const override;
    void SetFields(uint32_t fields) override;
    int GetOrientation() const override;
    void SetOrientation(int value) override;
    int GetPaperSize() const override;
    void SetPaperSize(int value) override;
    int GetPaperLength() const override;
    void SetPaperLength(int value) override;
    int GetPaperWidth() const override;
    void SetPaperWidth(int value) override;
    int GetScale() const override;
    void SetScale(int value) override;
    int GetCopies() const override;
    void SetCopies(int value) override;
    int GetDefaultSource() const override;
    void SetDefaultSource(int value) override;
    int GetCollate() const override;
    void SetCollate(int value) override;
    void* GetData() const override;
    void SetDeviceName(const void* text) override;
    void CopyDriverData(const IPrintMode& other) override;
    bool IsCompatible(const IPrintMode& other) const override;

    DEVMODEW* GetDeviceMode() const { return static_cast<DEVMODEW*>(GetData()); }
};

/// The 8-bit device mode of files stored by older versions.
class PrintModeA : public IPrintMode {
public:
    PrintModeA() = default;
    explicit PrintModeA(XHandle handle) : IPrintMode(handle) {}
    ~PrintModeA() override;
    PrintModeA(const PrintModeA&) = delete;
    PrintModeA& operator=(const PrintModeA&) = delete;

    IPrintMode* Clone() const override;
    uint32_t GetFields() const override;
    void SetFields(uint32_t fields) override;
    int GetOrientation() const override;
    void SetOrientation(int value) override;
    int GetPaperSize() const override;
    void SetPaperSize(int value) override;
    int GetPaperLength() const override;
    void SetPaperLength(int value) override;
    int GetPaperWidth() const override;
    void SetPaperWidth(int value) override;
    int GetScale() const override;
    void SetScale(int value) override;
    int GetCopies() const override;
    void SetCopies(int value) override;
    int GetDefaultSource() const override;
    void SetDefaultSource(int value) override;
    int GetCollate() const override;
    void SetCollate(int value) override;
    void* GetData() const override;
    void SetDeviceName(const void* text) override;
    void CopyDriverData(const IPrintMode& other) override;
    bool IsCompatible(const IPrintMode& other) const override;

    DEVMODEA* GetDeviceMode() const { return static_cast<DEVMODEA*>(GetData()); }
};
