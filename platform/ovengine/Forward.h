/*
 * Declares the engine's classes by name, so that headers can use pointers and references to them
 * without their definitions.
 */
#pragma once

namespace Quarn {
class ActiveObjectBase;
class DataEntryView;
class LayoutObject;
class LayoutObjectStore;
class LayoutPart;
class LayoutPartList;
class OVDevToolNode;
class OVFileUser;
class OVLayout;
class OVLayoutCatalog;
class OVScript;
class OVScriptCatalog;
class OVSession;
class OVWindowModel;
class ScriptRuntimeBase;
class ScriptStep;
class WindowForEachFunctor;
} // namespace Quarn
