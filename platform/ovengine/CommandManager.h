#pragma once

namespace Quarn {

/// What makes the undoable commands of layout editing; the program supplies it.
class LayoutCommandFactory {
public:
    virtual ~LayoutCommandFactory() = default;
};

/// A window's undo manager of layout editing. The factory is the program's and
/// outlives its installation: the window removes it before it goes.
class CommandManager {
public:
    void SetLayoutCommandFactory(LayoutCommandFactory* factory);
    LayoutCommandFactory* GetLayoutCommandFactory() const { return mFactory; }

private:
    LayoutCommandFactory* mFactory{nullptr};
};

} // namespace Quarn
