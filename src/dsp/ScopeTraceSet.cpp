/*
 * Passes each set-wide call to every trace in turn, so all four keep one reset state and one
 * column length, and each is built on the same shared node.
 */
#include "ScopeTraceSet.h"

ScopeTraceSet::ScopeTraceSet (AudioNode& shared)
{
    for (auto& t : traces)
        t = std::make_unique<ScopeTrace> (shared);
}

void ScopeTraceSet::reset() noexcept
{
    for (auto& t : traces)
        t->reset();
}

void ScopeTraceSet::setColumns (int newColumns) noexcept
{
    for (auto& t : traces)
        t->setColumns (newColumns);
}

void ScopeTraceSet::applyRequestedColumns() noexcept
{
    for (auto& t : traces)
        t->applyRequestedColumns();
}
