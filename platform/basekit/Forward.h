/*
 * Names the layer's types without defining them, so that a header which only points or refers to
 * them compiles without including their full definitions.
 */
#pragma once

namespace Quarn {
class unistring;
class Error;
class RefCountedObj;
template <typename T> class RefCountedObjPtr;
class Coord;
struct CoordPoint;
struct CoordSize;
struct CoordRect;
class QuadChar;
class UniversalPath;
class File;
class ByteBuffer;
class Locale;
class Task;
class TaskHandler;
class Thread;
class Mutex;
class NotificationSubject;
class NotificationObserver;
class SwapIStream;
class SwapOStream;
class StringSwapStream;
class FileSwapIStream;
class BufferSwapIStream;
class ResourceModule;
} // namespace Quarn
