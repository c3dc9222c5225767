#pragma once

/// The data a dialog edits, handed to it at construction; dialogs that need one
/// derive their own.
class XModel {
public:
    virtual ~XModel() = default;
};
