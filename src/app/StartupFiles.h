#pragma once

#include "basekit/QuadChar.h"
#include "basekit/UniversalPath.h"
#include "dbcore/DBError.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Quarn {
class OVWindowModel;
}
class COVProApp;

/// Opens the bound solution and the files of the command line (1 at start-up,
/// 0 for a handed-over command line).
void OpenStartupFiles(int atStartup);
/// Opens the bound solution beside the program; true when it opened.
bool OpenBoundSolution(bool atStartup);
/// The open dialog used at start-up when the solution did not open.
void OpenSolutionWithDialog();
/// The bound solution's path: the program's folder, resource text (329, 1923)
/// and the engine's default extension; in a run that works on a copy, the
/// copy's path under the folder "runs" there.
Quarn::UniversalPath GetBoundSolutionPath();
/// What a headless run opens as the bound solution: the file beside the
/// program, a fresh copy of it made at start-up, the copy the previous run
/// left, or a fresh copy of its build without automatic login. Set before the
/// program starts.
enum class RunSolutionCopy { kNone, kFresh, kKept, kFreshProtected, kFreshKiosk };
void SetRunSolutionCopy(RunSolutionCopy copy);
/// Queues what the run script's user does and answers, and makes the run work
/// on a copy of the solution: a fresh one, or the previous run's when the
/// script begins with `keep`, or a fresh one of the solution built without
/// automatic login (the `protected` folder beside the program) when it begins
/// with `protected`, or a fresh one whose file options ask for kiosk mode
/// when it begins with `kiosk`. False with `error` ("path:line: problem") when the
/// script cannot be used; nothing is queued then.
bool BeginScriptedRun(const std::string& scriptPath, std::string& error);
/// Opens the files in one batch; the front window model, or none when nothing opened.
Quarn::OVWindowModel* OpenFileList(const std::vector<Quarn::UniversalPath>& paths, Quarn::QuadChar fileType);
/// Opens and removes the first path of the deferred-open queue, if any.
void OpenNextQueuedFile();
/// Adds a path to the deferred-open queue.
bool QueueFileToOpen(const Quarn::UniversalPath& path);
/// Finds a file that comes with the program: resource text (329, id) in the
/// program's folder named by (329, 481) and, unless id is 1151, its child (329, 1149).
Quarn::DBError FindProgramFile(Quarn::DBError& error, Quarn::UniversalPath& path, int id);
/// Copies the sample file into the user's documents when missing and opens it.
bool OpenSampleFile();

/// The start-up state.
bool IsSolutionOpened();
bool IsBoundSolutionOpen();
void SetBoundSolutionOpen(bool open);
bool IsKioskModePossibleForSolution();
/// The closing splash the program shows when it quits: true, with the
/// solution's splash options and delay, when the solution opened at start-up
/// was bound for running (it carries developer settings); false otherwise.
bool GetClosingSplash(uint32_t& options, int32_t& delaySeconds);
/// Back to the state of a new process (for tests).
void ResetStartupFilesState();
