#pragma once

/// The process-wide help-hook state, made on first use.
class HelpModuleState {
public:
    static HelpModuleState& Instance();
    /// Deletes the state when it exists.
    static void Release();
    static bool Exists();

    bool IsContextHelpMode() const { return mContextHelpMode; }

private:
    bool mContextHelpMode{false};
};
