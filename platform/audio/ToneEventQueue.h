// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/audio/ToneEvent.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

/// A bounded queue of tone events from any number of posting threads to the one audio thread,
/// without locks and without allocation after construction (a ring of slots, each with a
/// sequence number that says whose turn it is). A poster never waits for the audio thread and
/// the audio thread never waits for a poster: a slot that a poster has claimed but not yet
/// filled simply ends what pop() returns for now. push() on any thread, pop() and ready() on
/// one consumer thread.
class ToneEventQueue
{
public:
    static constexpr std::size_t Capacity = 1024; // a power of two

    ToneEventQueue()
    {
        for (std::size_t i = 0; i < Capacity; ++i)
            m_slots[i].sequence.store(i, std::memory_order_relaxed);
    }
    ToneEventQueue(const ToneEventQueue&) = delete;
    ToneEventQueue& operator=(const ToneEventQueue&) = delete;

    /// Adds an event; false, dropping it, when the queue is full.
    bool push(const ToneEvent& event)
    {
        std::size_t at = m_tail.load(std::memory_order_relaxed);
        for (;;) {
            Slot& slot = m_slots[at & Mask];
            const std::size_t sequence = slot.sequence.load(std::memory_order_acquire);
            const auto lag = static_cast<std::ptrdiff_t>(sequence - at);
            if (lag == 0) {
                if (m_tail.compare_exchange_weak(at, at + 1, std::memory_order_relaxed)) {
                    slot.event = event;
                    // Sequentially consistent, as ready() is: a consumer that clears a flag of
                    // its own and then asks ready(), and a poster that pushes and then reads that
                    // flag, cannot both miss each other.
                    slot.sequence.store(at + 1, std::memory_order_seq_cst);
                    return true;
                }
            } else if (lag < 0) {
                return false; // the consumer has not yet freed this slot: full
            } else {
                at = m_tail.load(std::memory_order_relaxed);
            }
        }
    }

    /// Whether pop() would return an event now.
    bool ready() const
    {
        return m_slots[m_head & Mask].sequence.load(std::memory_order_seq_cst) == m_head + 1;
    }

    /// Takes the oldest event that is completely posted; false when there is none.
    bool pop(ToneEvent& event)
    {
        Slot& slot = m_slots[m_head & Mask];
        if (slot.sequence.load(std::memory_order_acquire) != m_head + 1)
            return false;
        event = slot.event;
        slot.sequence.store(m_head + Capacity, std::memory_order_release);
        ++m_head;
        return true;
    }

private:
    static constexpr std::size_t Mask = Capacity - 1;
    static_assert((Capacity & Mask) == 0);

    struct Slot
    {
        std::atomic<std::size_t> sequence { 0 };
        ToneEvent event;
    };

    std::array<Slot, Capacity> m_slots;
    alignas(64) std::atomic<std::size_t> m_tail { 0 }; // posters
    alignas(64) std::size_t m_head = 0; // consumer only
};
