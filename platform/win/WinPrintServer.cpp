/*
 * Turns the queues of a CUPS server into entries of the printer table, and sends finished PDFs to
 * them as jobs. ListPrinters runs Ask on a thread of its own; Ask gathers the queues through
 * Collect, and Describe gives each its sizes, orientations and default device mode. SubmitJob goes
 * the other way: FindMedia maps a mode's paper back to one of those sizes, which becomes an option
 * of the job, and JobState is polled for the outcome. CUPS keeps its server name and last error
 * per thread, so an error text has to be read before the next CUPS call replaces it.
 */
#include "win/WinPrintServer.h"

#include "basekit/unistring.h"

#include <cups/cups.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace Win::PrintServer {

namespace {

// The private part of a queue's device mode: a mark and its version.
constexpr char kQueueDriverMark[16] = "OVCUPS-DRIVER-1";
// How long a sent job is watched for the server finishing or stopping it.
constexpr auto kJobWatch = std::chrono::seconds(10);

// CUPS measures in hundredths of a millimetre, 2540 to the inch, and an inch is 72 points: 21590
// gives 612, the width of Letter.
double Points(int hundredthsOfMillimetre) {
    return hundredthsOfMillimetre * 72.0 / 2540.0;
}

// The code is derived from the converted size, so width and height must be set first. The label
// stays empty here; Describe fills it.
PrinterMedia MediaOf(const cups_size_t& size) {
    PrinterMedia media;
    media.name = size.media;
    media.width = Points(size.width);
    media.height = Points(size.length);
    media.left = Points(size.left);
    media.top = Points(size.top);
    media.right = Points(size.right);
    media.bottom = Points(size.bottom);
    media.paperCode = PaperCodeOf(media.width, media.height);
    return media;
}

// Builds the public part followed by the 16 bytes of the mark, 236 bytes in all, with
// dmDriverExtra told the same length.
std::vector<uint8_t> QueueMode(const std::u16string& name, const PrinterMedia& media) {
    DEVMODEW mode = Win::DefaultDeviceMode(name, sizeof(kQueueDriverMark));
    mode.dmPaperSize = media.paperCode;
    // A size without a code can be found again only by its dimensions, in tenths of a millimetre:
    // 288 by 432 points become 1016 by 1524. FindMedia compares against these numbers.
    if (media.paperCode == DMPAPER_USER) {
        mode.dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
        mode.dmPaperWidth = SHORT(std::lround(media.width * 254 / 72));
        mode.dmPaperLength = SHORT(std::lround(media.height * 254 / 72));
    }
    // The server makes and collates the copies.
    mode.dmCollate = 1;
    std::vector<uint8_t> bytes(sizeof(DEVMODEW) + sizeof(kQueueDriverMark));
    std::memcpy(bytes.data(), &mode, sizeof(mode));
    std::memcpy(bytes.data() + sizeof(mode), kQueueDriverMark, sizeof(kQueueDriverMark));
    return bytes;
}

// Works even when the server gives no details of the queue: the printer then gets the Letter entry
// below and keeps landscape allowed.
PrinterDefinition Describe(cups_dest_t& dest) {
    PrinterDefinition printer;
    printer.queue = dest.name;
    printer.name = Quarn::unistring::FromUTF8(dest.name);
    printer.driver = u"CUPS";
    printer.port = u"CUPS:";
    // Replaces the definition's half-inch edge; a queue's margins differ by size and are kept in
    // each PrinterMedia.
    printer.offsetX = printer.offsetY = 0;
    cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, &dest);
    if (info) {
        // The queue's default size: the library's own default lookup answers
        // the client's paper, not the queue's, and a queue may name its
        // default size by dimensions alone.
        std::string defaultName;
        // Both stay 0 when the queue names no dimensions, which switches off the comparison by
        // size below.
        int defaultWidth = 0, defaultLength = 0;
        if (ipp_attribute_t* media = cupsFindDestDefault(CUPS_HTTP_DEFAULT, &dest, info, CUPS_MEDIA))
            if (const char* name = ippGetString(media, 0, nullptr)) defaultName = name;
        // The dimensions sit two collections deep: media-col holds media-size, which holds
        // x-dimension and y-dimension.
        if (ipp_attribute_t* column = cupsFindDestDefault(CUPS_HTTP_DEFAULT, &dest, info, "media-col"))
            if (ipp_t* collection = ippGetCollection(column, 0))
                if (ipp_attribute_t* sizeAttribute = ippFindAttribute(collection, "media-size", IPP_TAG_BEGIN_COLLECTION))
                    if (ipp_t* dimensions = ippGetCollection(sizeAttribute, 0)) {
                        if (ipp_attribute_t* x = ippFindAttribute(dimensions, "x-dimension", IPP_TAG_INTEGER))
                            defaultWidth = ippGetInteger(x, 0);
                        if (ipp_attribute_t* y = ippFindAttribute(dimensions, "y-dimension", IPP_TAG_INTEGER))
                            defaultLength = ippGetInteger(y, 0);
                    }
        cups_size_t size{};
        const int count = cupsGetDestMediaCount(CUPS_HTTP_DEFAULT, &dest, info, CUPS_MEDIA_FLAGS_DEFAULT);
        for (int i = 0; i < count; ++i) {
            if (!cupsGetDestMediaByIndex(CUPS_HTTP_DEFAULT, &dest, info, i, CUPS_MEDIA_FLAGS_DEFAULT, &size)) continue;
            if (size.width <= 0 || size.length <= 0) continue;
            PrinterMedia media = MediaOf(size);
            cups_size_t shown = size;
            if (const char* label = cupsLocalizeDestMedia(CUPS_HTTP_DEFAULT, &dest, info, CUPS_MEDIA_FLAGS_DEFAULT,
                                                          &shown))
                media.label = label;
            // One entry a size: the same sheet without borders is not another paper.
            if (std::any_of(printer.media.begin(), printer.media.end(), [&](const PrinterMedia& m) {
                    return m.name == media.name ||
                           (media.paperCode != DMPAPER_USER && m.paperCode == media.paperCode);
                }))
                continue;
            printer.media.push_back(media);
        }
        // The default goes first.
        const auto isDefault = [&](const PrinterMedia& m) {
            // Either test is enough. The one by dimensions allows less than a point of difference
            // on each side.
            if (!defaultName.empty() && m.name == defaultName) return true;
            return defaultWidth > 0 && std::abs(m.width - Points(defaultWidth)) < 1 &&
                   std::abs(m.height - Points(defaultLength)) < 1;
        };
        const auto first = std::find_if(printer.media.begin(), printer.media.end(), isDefault);
        // Moves the default to the front and keeps the order of the others: A, B, C with C as
        // default becomes C, A, B. Without a match the server's first size serves as the default.
        if (first != printer.media.end()) std::rotate(printer.media.begin(), first, first + 1);
        ipp_attribute_t* orientations =
            cupsFindDestSupported(CUPS_HTTP_DEFAULT, &dest, info, "orientation-requested");
        // A queue that says nothing about orientations keeps landscape; one that lists them must
        // name it.
        if (orientations) {
            printer.landscape = false;
            for (int i = 0; i < ippGetCount(orientations); ++i)
                if (ippGetInteger(orientations, i) == IPP_ORIENT_LANDSCAPE) printer.landscape = true;
        }
        cupsFreeDestInfo(info);
    }
    if (printer.media.empty()) {
        // A queue that names no sizes prints on Letter, edge to edge.
        PrinterMedia letter;
        letter.name = "na_letter_8.5x11in";
        letter.paperCode = DMPAPER_LETTER;
        // Width, height and margins come from PrinterMedia's initial values, 612 by 792 points and
        // 0.
        printer.media.push_back(letter);
    }
    // Needs the list filled and the default in front, because the first size becomes the paper of
    // the default mode.
    printer.defaultMode = QueueMode(printer.name, printer.media.front());
    return printer;
}

// Passed through cupsEnumDests to Collect; the array belongs to Ask, which frees it.
struct Collected {
    int count{0};
    cups_dest_t* dests{nullptr};
};

// Called once for each destination found. The destination is copied because it belongs to the
// enumeration, and cupsCopyDest may move the array as it grows, so both count and pointer are
// updated.
int Collect(void* data, unsigned flags, cups_dest_t* dest) {
    auto* collected = static_cast<Collected*>(data);
    // Instances are settings of a queue, not printers of their own.
    if (!(flags & CUPS_DEST_FLAGS_REMOVED) && dest->instance == nullptr)
        collected->count = cupsCopyDest(dest, collected->count, &collected->dests);
    // Nonzero asks for the next destination; 0 would end the enumeration.
    return 1;
}

Listing Ask() {
    Listing listing;
    Collected collected;
    // Only the server's own queues: printers met on the network are the
    // server's business, and looking for them would hold the wait up.
    cupsEnumDests(CUPS_DEST_FLAGS_NONE, 0, nullptr, 0, CUPS_PRINTER_DISCOVERED, &Collect, &collected);
    // Read before Describe, whose own requests would overwrite the status.
    const ipp_status_t status = cupsLastError();
    // "Not found" counts as an answer: the server is there but has no queues.
    listing.answered = status <= IPP_STATUS_OK_EVENTS_COMPLETE || status == IPP_STATUS_ERROR_NOT_FOUND;
    for (int i = 0; i < collected.count; ++i) {
        PrinterDefinition printer = Describe(collected.dests[i]);
        if (collected.dests[i].is_default)
            listing.printers.insert(listing.printers.begin(), std::move(printer));
        else
            listing.printers.push_back(std::move(printer));
    }
    cupsFreeDests(collected.count, collected.dests);
    if (!listing.answered) listing.printers.clear();
    return listing;
}

// Shared by the asking thread and the waiting one; the lock guards both finished and listing.
struct Pending {
    std::mutex lock;
    std::condition_variable done;
    bool finished{false};
    Listing listing;
};

// Gives "what: reason", or just the first part when CUPS has no text for its last error.
std::string StatusText(const char* what) {
    const char* reason = cupsLastErrorString();
    return std::string(what) + (reason && *reason ? std::string(": ") + reason : std::string());
}

// The job's state as the server tells it; 0 when it cannot be asked.
ipp_jstate_t JobState(int job) {
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const std::string uri = "ipp://localhost/jobs/" + std::to_string(job);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "job-state");
    // cupsDoRequest frees the request itself; only the response is left to delete.
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    ipp_jstate_t state = ipp_jstate_t(0);
    if (response) {
        if (ipp_attribute_t* attribute = ippFindAttribute(response, "job-state", IPP_TAG_ENUM))
            state = ipp_jstate_t(ippGetInteger(attribute, 0));
        ippDelete(response);
    }
    return state;
}

} // namespace

SHORT PaperCodeOf(double width, double height) {
    constexpr double mm = 72 / 25.4;
    struct Form {
        SHORT code;
        double width, height;
    };
    static const Form forms[] = {{1, 612, 792},           {3, 792, 1224},           {5, 612, 1008},
                                 {7, 522, 756},           {8, 297 * mm, 420 * mm},  {9, 210 * mm, 297 * mm},
                                 {11, 148 * mm, 210 * mm}, {14, 612, 936}};
    // Both sides must be within a point, so A4 converted to 595.28 by 841.89 gives 9. The sheet
    // must be upright: 792 by 612 matches no form and gives DMPAPER_USER.
    for (const Form& form : forms)
        if (std::abs(form.width - width) < 1 && std::abs(form.height - height) < 1) return form.code;
    return DMPAPER_USER;
}

const PrinterMedia* FindMedia(const PrinterDefinition& printer, const DEVMODEW& mode) {
    for (const PrinterMedia& media : printer.media) {
        if (mode.dmPaperSize != DMPAPER_USER && media.paperCode == mode.dmPaperSize) return &media;
        // The mode holds whole tenths of a millimetre, so the comparison leaves a margin of under
        // 2 tenths for rounding.
        if (mode.dmPaperSize == DMPAPER_USER && media.paperCode == DMPAPER_USER &&
            std::abs(media.width * 254 / 72 - mode.dmPaperWidth) < 2 &&
            std::abs(media.height * 254 / 72 - mode.dmPaperLength) < 2)
            return &media;
    }
    return nullptr;
}

Listing ListPrinters(int waitMs) {
    // Held by both threads, so it outlives this call when the wait runs out and the detached
    // thread finishes later.
    auto pending = std::make_shared<Pending>();
    // The asking thread talks to the server this thread was pointed at.
    const std::string server = cupsServer();
    std::thread([pending, server] {
        cupsSetServer(server.c_str());
        // Asked without the lock, which is taken only to hand over the result; otherwise the
        // waiting thread could not return on time.
        Listing listing = Ask();
        std::lock_guard guard(pending->lock);
        pending->listing = std::move(listing);
        pending->finished = true;
        pending->done.notify_all();
    }).detach();
    // Declared after pending, so the mutex is released before this thread gives up its share of
    // it. The finished flag covers an answer that arrives before the wait begins.
    std::unique_lock guard(pending->lock);
    // A server that does not answer in time is left to its thread; its late
    // answer goes nowhere.
    if (!pending->done.wait_for(guard, std::chrono::milliseconds(waitMs), [&] { return pending->finished; }))
        return Listing{};
    return std::move(pending->listing);
}

bool SubmitJob(const PrinterDefinition& printer, const DEVMODEW& mode, const std::string& title,
               const std::string& pdf, std::string& error) {
    error.clear();
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.queue.c_str(), nullptr);
    if (!dest) {
        error = StatusText("the print server does not know the printer");
        return false;
    }
    cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
    int count = 0;
    cups_option_t* options = nullptr;
    // Without a matching size no media option is sent, and the choice is left to the server.
    if (const PrinterMedia* media = FindMedia(printer, mode))
        count = cupsAddOption(CUPS_MEDIA, media->name.c_str(), count, &options);
    const bool landscape = mode.dmOrientation == DMORIENT_LANDSCAPE;
    count = cupsAddOption(CUPS_ORIENTATION, landscape ? CUPS_ORIENTATION_LANDSCAPE : CUPS_ORIENTATION_PORTRAIT,
                          count, &options);
    // A mode with 0 or a negative number of copies still prints one.
    const int copies = std::clamp<int>(mode.dmCopies, 1, 9999);
    count = cupsAddOption(CUPS_COPIES, std::to_string(copies).c_str(), count, &options);
    if (copies > 1)
        count = cupsAddOption("multiple-document-handling",
                              mode.dmCollate ? "separate-documents-collated-copies"
                                             : "separate-documents-uncollated-copies",
                              count, &options);
    int job = 0;
    bool sent = false;
    // A status above the last of the successful ones is a failure; a job number is needed as well,
    // since the later calls refer to it.
    if (cupsCreateDestJob(CUPS_HTTP_DEFAULT, dest, info, &job, title.c_str(), count, options) >
            IPP_STATUS_OK_EVENTS_COMPLETE ||
        job <= 0) {
        error = StatusText("the print server refused the job");
    } else if (cupsStartDestDocument(CUPS_HTTP_DEFAULT, dest, info, job, title.c_str(), CUPS_FORMAT_PDF, 0, nullptr,
                                     1) != HTTP_STATUS_CONTINUE) {
        // The reason is taken before the cancel, which sets a last error of its own. The job
        // already exists on the server and would otherwise stay there without its document.
        error = StatusText("the print server refused the document");
        cupsCancelDestJob(CUPS_HTTP_DEFAULT, dest, job);
    } else {
        const bool written =
            cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf.data(), pdf.size()) == HTTP_STATUS_CONTINUE;
        // Called even after a failed write, to end the request and fetch the server's reply.
        const ipp_status_t finished = cupsFinishDestDocument(CUPS_HTTP_DEFAULT, dest, info);
        if (!written || finished > IPP_STATUS_OK_EVENTS_COMPLETE) {
            error = StatusText("the print server did not take the document");
            cupsCancelDestJob(CUPS_HTTP_DEFAULT, dest, job);
        } else {
            sent = true;
        }
    }
    if (sent) {
        // The job counts as printed once the server finished it, or while it
        // is still on its way when the watch ends; a stopped, cancelled or
        // aborted job did not print.
        const auto end = std::chrono::steady_clock::now() + kJobWatch;
        for (;;) {
            // A state of 0, when the server could not be asked, matches none of the cases, so the
            // loop simply asks again until the watch ends.
            const ipp_jstate_t state = JobState(job);
            if (state == IPP_JSTATE_COMPLETED) break;
            if (state == IPP_JSTATE_STOPPED || state == IPP_JSTATE_CANCELED || state == IPP_JSTATE_ABORTED) {
                error = state == IPP_JSTATE_STOPPED ? "the print server stopped the job"
                        : state == IPP_JSTATE_CANCELED ? "the job was cancelled on the print server"
                                                        : "the print server aborted the job";
                sent = false;
                break;
            }
            if (std::chrono::steady_clock::now() >= end) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    // Reached by every path that found the destination, whether or not the job was sent.
    cupsFreeOptions(count, options);
    if (info) cupsFreeDestInfo(info);
    cupsFreeDests(1, dest);
    return sent;
}

} // namespace Win::PrintServer
