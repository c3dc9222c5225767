#pragma once

#include <cstdint>

class IView;
class BaseView;
class CVComposite;
class IOwningView;
class ScrollView;
class IGraphics;
class IImage;
class RecordingGraphics;
class Viewkit;
struct ViewEvent;
struct igColor;
struct TextInput;
struct TextComposition;

/// A view's identity. Serials from one counter, never reused; 0 is no view.
using ViewID = uint64_t;
/// A view timer's identity; 0 is no timer.
using ViewTimerID = uint64_t;
