#include "tavrine/app/top_view_worker.h"

#include <exception>
#include <utility>

#include "tavrine/error.h"
#include "tavrine/paths.h"
#include "tavrine/point_sample.h"

namespace tavrine {

TopViewWorker::TopViewWorker(std::function<void()> notify)
    : notify_(std::move(notify)), thread_([this] { work(); }) {}

// The worker's wait is woken by a flag under the mutex, not through the
// thread's stop token: a wait on a stop token missed its wake-up now and
// then with the C++ library of the Windows cross build, and the window
// would hang as it closed.
TopViewWorker::~TopViewWorker() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
        drawing_.request_stop();
    }
    wake_.notify_all();
    thread_.join();
}

uint64_t TopViewWorker::request(std::string path, uint32_t width, uint32_t height) {
    std::lock_guard lock(mutex_);
    drawing_.request_stop();
    waiting_ = Request{++last_request_, std::move(path), {.width = width, .height = height}};
    drawn_.reset();
    wake_.notify_all();
    return last_request_;
}

void TopViewWorker::cancel() {
    std::lock_guard lock(mutex_);
    ++last_request_;
    drawing_.request_stop();
    waiting_.reset();
    drawn_.reset();
}

std::optional<TopViewWorker::Picture> TopViewWorker::take() {
    std::lock_guard lock(mutex_);
    std::optional<Picture> picture = std::move(drawn_);
    drawn_.reset();
    return picture;
}

void TopViewWorker::set_hook(Hook hook) {
    std::lock_guard lock(mutex_);
    hook_ = std::move(hook);
}

// A request that came while a picture was drawn has stopped that one: its
// result is dropped, and the newer request is taken at once.
void TopViewWorker::work() {
    for (;;) {
        Request request;
        std::stop_source drawing;
        Hook hook;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return closing_ || waiting_.has_value(); });
            if (closing_) return;
            request = std::move(*waiting_);
            waiting_.reset();
            drawing_ = drawing;
            hook = hook_;
        }
        Picture picture = draw(request, drawing.get_token(), hook);
        if (drawing.stop_requested()) continue;
        bool wanted = false;
        {
            std::lock_guard lock(mutex_);
            wanted = request.number == last_request_;
            if (wanted) drawn_ = std::move(picture);
        }
        if (wanted && notify_) notify_();
    }
}

// Whatever goes wrong ends this picture alone: the message says why.
TopViewWorker::Picture TopViewWorker::draw(const Request& request, std::stop_token stop, const Hook& hook) {
    Picture picture;
    picture.request = request.number;
    try {
        if (hook) hook(stop);
        const PointSample sample = sample_points(path_from_name(request.path),
                                                 {.max_points = request.options.max_points}, {.stop = stop});
        picture.message = sample.message;
        picture.view = draw_top_view(sample, request.options);
    } catch (const Cancelled&) {
    } catch (const std::exception& error) {
        picture.message = error.what();
    }
    return picture;
}

}  // namespace tavrine
