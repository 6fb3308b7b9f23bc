#include "imaging/operations/parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace imaging {
namespace {

std::atomic<int> chosenThreads{0};

}  // namespace

int OperationThreads()
{
    const int chosen = chosenThreads.load(std::memory_order_relaxed);
    if (chosen > 0)
        return chosen;
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : int(std::min(cores, 64u));
}

void SetOperationThreads(int threads) { chosenThreads.store(std::max(threads, 0), std::memory_order_relaxed); }

std::size_t BandCount(std::size_t count, std::size_t minPerBand)
{
    if (count == 0)
        return 0;
    const std::size_t byWork = std::max<std::size_t>(1, count / std::max<std::size_t>(minPerBand, 1));
    return std::min({byWork, std::size_t(OperationThreads()), count});
}

void ForEachBand(std::size_t count, std::size_t minPerBand,
                 const std::function<void(std::size_t begin, std::size_t end)>& work)
{
    RunBands(count, BandCount(count, minPerBand),
             [&work](std::size_t, std::size_t begin, std::size_t end) { work(begin, end); });
}

void RunBands(std::size_t count, std::size_t bands,
              const std::function<void(std::size_t band, std::size_t begin, std::size_t end)>& work)
{
    if (count == 0)
        return;
    bands = std::clamp<std::size_t>(bands, 1, count);
    if (bands == 1) {
        work(0, 0, count);
        return;
    }
    std::exception_ptr failure;
    std::mutex failureLock;
    const auto runBand = [&](std::size_t band) {
        try {
            work(band, BandBegin(count, bands, band), BandBegin(count, bands, band + 1));
        } catch (...) {
            const std::lock_guard<std::mutex> lock(failureLock);
            if (!failure)
                failure = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    helpers.reserve(bands - 1);
    try {
        for (std::size_t band = 1; band < bands; ++band)
            helpers.emplace_back(runBand, band);
    } catch (...) {
        // Could not start a thread: run the rest here.
        for (std::size_t band = helpers.size() + 1; band < bands; ++band)
            runBand(band);
    }
    runBand(0);
    for (std::thread& helper : helpers)
        helper.join();
    if (failure)
        std::rethrow_exception(failure);
}

}  // namespace imaging
