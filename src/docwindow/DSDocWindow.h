#pragma once

#include "ovengine/OVWindowModel.h"

/// The shared client tier's document window, over the engine's window model.
class DSDocWindow : public Quarn::OVWindowModel {
public:
    using Quarn::OVWindowModel::OVWindowModel;
};
