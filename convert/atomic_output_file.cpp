/*
 * Holds one platform::PendingOutput per create() and turns its failures into an error number and a
 * message. The caller writes to the stream between create() and commit(). Without a commit, the
 * destructor's discard() drops the output.
 */
#include "convert/atomic_output_file.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "las/printable.h"
#include "platform/name_rules.h"
#include "platform/text_encoding.h"

namespace tavrine {

std::string cannot_write_message(std::string_view name, int error_number) {
    std::string text = "ERROR: cannot write '";
    text += printable(name);
    text += "': ";
    text += std::strerror(error_number);
    return text;
}

AtomicOutputFile::AtomicOutputFile(std::string final_name) : final_name_(std::move(final_name)) {}

AtomicOutputFile::~AtomicOutputFile() { discard(); }

bool AtomicOutputFile::create() {
    discard();
    output_.reset();
    error_number_ = 0;
    name_refusal_ = platform::name_refusal(final_name_);
    // A refusal is text without an errno, so EINVAL makes error_number() nonzero; error_message()
    // shows the text instead.
    if (!name_refusal_.empty()) {
        error_number_ = EINVAL;
        return false;
    }
    output_ = platform::PendingOutput::create(platform::path_from_utf8(final_name_), error_number_);
    if (!output_) return false;
    temporary_name_ = platform::utf8_from_path(output_->temporary_path());
    return true;
}

bool AtomicOutputFile::commit(Existing existing) {
    if (!output_ || output_->stream() == nullptr) {
        // Keeps the errno of a failed create(); a commit() with none recorded, such as one before
        // create(), gets EBADF.
        if (error_number_ == 0) error_number_ = EBADF;
        return false;
    }
    error_number_ = output_->commit(existing == Existing::replace ? platform::PendingOutput::Existing::replace
                                                                  : platform::PendingOutput::Existing::keep);
    temporary_name_.clear();
    return error_number_ == 0;
}

void AtomicOutputFile::discard() {
    if (output_) output_->discard();
    temporary_name_.clear();
}

std::string AtomicOutputFile::error_message() const {
    // Each create() sets the refusal anew, so after an accepted name a failed commit() is worded
    // from its errno.
    if (name_refusal_.empty()) return cannot_write_message(final_name_, error_number_);
    return "ERROR: cannot write '" + printable(final_name_) + "': " + printable(name_refusal_);
}

}  // namespace tavrine
