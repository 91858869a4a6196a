#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

#include "tavrine/app/top_view.h"

namespace tavrine {

// Draws the top view of one file at a time on a thread of its own, so that
// reading a large file's sample never holds up the window. The newest
// request wins: asking for another file stops the one being drawn at its
// next few thousand points, and a picture no longer wanted is never handed
// over. Everything passes under one std::mutex.
class TopViewWorker {
public:
    struct Picture {
        uint64_t request = 0;  // the number request() gave
        TopView view;          // empty when the file could not be read
        std::string message;   // why not, or why the points ended early
    };
    // Called on the worker's thread as each picture starts, with the stop
    // token of that picture: the tests' seam to hold the worker.
    using Hook = std::function<void(std::stop_token stop)>;

    // `notify` is called on the worker's thread when a picture is ready; it
    // must only post to the window's thread, never wait for it.
    explicit TopViewWorker(std::function<void()> notify);
    ~TopViewWorker();  // stops the picture being drawn and joins the thread
    TopViewWorker(const TopViewWorker&) = delete;
    TopViewWorker& operator=(const TopViewWorker&) = delete;

    // Asks for the picture of the file (a UTF-8 name), `width` by `height`
    // pixels, each 1 to kLargestTopView; returns the request's number,
    // which its picture carries.
    uint64_t request(std::string path, uint32_t width, uint32_t height);
    // No picture is wanted: the one being drawn stops.
    void cancel();
    // The picture of the newest request, once it is drawn; none before.
    std::optional<Picture> take();

    void set_hook(Hook hook);

private:
    struct Request {
        uint64_t number = 0;
        std::string path;
        TopViewOptions options;
    };
    void work();
    static Picture draw(const Request& request, std::stop_token stop, const Hook& hook);

    std::function<void()> notify_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool closing_ = false;             // guarded by mutex_: the worker ends
    uint64_t last_request_ = 0;        // guarded by mutex_
    std::optional<Request> waiting_;   // guarded by mutex_
    std::stop_source drawing_;         // guarded by mutex_: the picture in progress
    std::optional<Picture> drawn_;     // guarded by mutex_
    Hook hook_;                        // guarded by mutex_
    std::thread thread_;               // last: started once the rest is there
};

}  // namespace tavrine
