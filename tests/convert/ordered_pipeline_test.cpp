#include "convert/ordered_pipeline.h"

#include <atomic>
#include <cstddef>
#include <new>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

namespace tavrine {
namespace {

struct Slot {
    size_t unit = 0;
    size_t value = 0;
};

// Every unit is worked once and consumed once, in unit order, whatever the
// number of workers and slots; no more units are ever in flight than slots.
TEST(OrderedPipeline, ConsumesEveryUnitInOrderWithinTheWindow) {
    for (size_t workers : {1u, 2u, 3u, 8u}) {
        for (size_t window : {1u, 2u, 5u, 16u}) {
            SCOPED_TRACE(testing::Message() << workers << " workers, " << window << " slots");
            const size_t units = 100;
            std::vector<Slot> slots(window);
            std::vector<std::atomic<int>> worked(units);
            std::atomic<size_t> in_flight{0};
            std::atomic<size_t> most_in_flight{0};
            std::vector<size_t> consumed;
            run_ordered(
                units, workers, slots,
                [&](size_t unit, Slot& slot, size_t) {
                    const size_t now = in_flight.fetch_add(1) + 1;
                    size_t most = most_in_flight.load();
                    while (now > most && !most_in_flight.compare_exchange_weak(most, now)) {
                    }
                    worked[unit].fetch_add(1);
                    slot.unit = unit;
                    slot.value = unit * unit;
                },
                [&](size_t unit, Slot& slot) {
                    EXPECT_EQ(slot.unit, unit);
                    EXPECT_EQ(slot.value, unit * unit);
                    consumed.push_back(unit);
                    in_flight.fetch_sub(1);
                    return true;
                });
            ASSERT_EQ(consumed.size(), units);
            for (size_t i = 0; i < units; ++i) {
                EXPECT_EQ(consumed[i], i);
                EXPECT_EQ(worked[i].load(), 1);
            }
            EXPECT_LE(most_in_flight.load(), window);
        }
    }
}

// Once the consumer says stop, nothing after that unit is consumed and the
// call returns with every worker joined.
TEST(OrderedPipeline, StopsWhenTheConsumerSaysSo) {
    for (size_t workers : {1u, 2u, 8u}) {
        std::vector<Slot> slots(2 * workers);
        std::vector<size_t> consumed;
        std::atomic<size_t> worked{0};
        const size_t accepted = run_ordered(
            1000, workers, slots, [&](size_t unit, Slot& slot, size_t) {
                slot.unit = unit;
                worked.fetch_add(1);
            },
            [&](size_t unit, Slot&) {
                consumed.push_back(unit);
                return unit < 10;
            });
        EXPECT_EQ(consumed.size(), 11u);
        EXPECT_EQ(accepted, 10u) << "the unit refused is not counted";
        // Workers run at most a window ahead of the consumer.
        EXPECT_LE(worked.load(), 11 + slots.size());
    }
}

// An exception in a worker or in the consumer stops the run and comes out of
// the call once every worker is joined: never std::terminate, never a hang.
TEST(OrderedPipeline, AnExceptionStopsTheRunAndIsThrownToTheCaller) {
    for (const bool in_worker : {true, false}) {
        for (size_t workers : {1u, 2u, 8u}) {
            SCOPED_TRACE(testing::Message() << (in_worker ? "worker" : "consumer") << ", " << workers << " workers");
            std::vector<Slot> slots(2 * workers);
            std::vector<size_t> consumed;
            auto run = [&] {
                run_ordered(
                    1000, workers, slots,
                    [&](size_t unit, Slot& slot, size_t) {
                        if (in_worker && unit == 20) throw std::bad_alloc();
                        slot.unit = unit;
                    },
                    [&](size_t unit, Slot&) {
                        if (!in_worker && unit == 20) throw std::runtime_error("consumer");
                        consumed.push_back(unit);
                        return true;
                    });
            };
            if (in_worker) {
                EXPECT_THROW(run(), std::bad_alloc);
            } else {
                EXPECT_THROW(run(), std::runtime_error);
            }
            ASSERT_LE(consumed.size(), 20u);
            for (size_t i = 0; i < consumed.size(); ++i) EXPECT_EQ(consumed[i], i);
        }
    }
}

TEST(OrderedPipeline, NothingToDo) {
    std::vector<Slot> slots(4);
    bool called = false;
    run_ordered(0, 2, slots, [&](size_t, Slot&, size_t) { called = true; }, [&](size_t, Slot&) {
        called = true;
        return true;
    });
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace tavrine
