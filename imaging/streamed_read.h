#pragma once

#include "imaging/image.h"
#include "imaging/read_control.h"
#include "imaging/row_source.h"

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace imaging {

// A picture file read on a thread of its own into its full-size picture, top rows first, while the
// calling thread works on the rows that are final, so that decoding and what the rows feed (an
// encoder) run at the same time. Readers that tell their final rows (see ReadRowsFinal) give them
// as they come; any other reader gives all of them when it returns. The last row is given only
// once the read has ended well, so whatever needs every row never finishes on a file that turns
// out damaged after its pixels.
class StreamedRead final : public ArrivingImage {
public:
    // Starts reading path as ReadImageFile does and waits until the picture's size is known.
    // Throws the read's failure when it comes before that.
    explicit StreamedRead(std::string path);
    // A read still running is cancelled and waited for.
    ~StreamedRead() override;

    ImageView View() const override { return view_; }
    void Await(int rows) override;
    bool Whole() override;
    // Waits for the read to end and gives the picture whole; View is no longer valid. Throws the
    // read's failure.
    Image Take();

private:
    void Read();
    void RowsFinal(const std::shared_ptr<Image>& image, int rows);
    void Join();

    const std::string path_;
    ReadControl control_;
    std::mutex mutex_;
    std::condition_variable changed_;
    ImageView view_;          // set once, when the picture's size is known
    bool sized_ = false;
    int finalRows_ = 0;
    int awaited_ = 0;         // the rows the calling thread waits for; 0 when it does not wait
    bool ended_ = false;
    std::exception_ptr failure_;
    // The picture being filled, kept so that the rows already given stay readable after a failed
    // read; empty once the reader has returned the pixels.
    std::shared_ptr<Image> filling_;
    Image image_;             // the picture, once the read has ended well
    std::thread thread_;
};

}  // namespace imaging
