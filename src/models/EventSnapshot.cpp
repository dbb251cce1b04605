/*
 * A snapshot is a shared, immutable vector of Parts. Each Part is a window on someone's storage,
 * kept alive through its owner, with its start in the whole list computed when the snapshot is
 * built. Indexing binary-searches those starts, while iterators follow neighbouring parts without
 * searching. EventChunks keeps records in chunks reserved to chunkCapacity, with a table of start
 * indices and one cached snapshot. Every mutator calls changed() before writable(), so that a
 * chunk's use count counts only the snapshots held outside, and a shared chunk is copied before it
 * is edited.
 */
#include "EventSnapshot.h"

#include <QThreadPool>
#include <QtGlobal>
#include <utility>

EventSnapshot::EventSnapshot(QList<VorpEvent> events)
{
    // An empty list leaves m_parts null; the methods below check m_size or m_parts before
    // dereferencing it.
    if (events.isEmpty())
        return;
    // The list moves into the owner, and being const it never detaches, so `data` stays valid as
    // long as the Part holds the owner.
    auto list = std::make_shared<const QList<VorpEvent>>(std::move(events));
    const VorpEvent *data = list->constData();
    const qsizetype count = list->size();
    *this = EventSnapshot(std::vector<Part>{Part{std::move(list), data, count, 0}});
}

EventSnapshot::EventSnapshot(std::vector<Part> parts, bool timeOrdered) : m_timeOrdered(timeOrdered)
{
    // Dropping empty parts makes the starts strictly ascending, so one binary search finds the
    // part holding an index. Counts 3, 0 and 4 become starts 0 and 3.
    std::erase_if(parts, [](const Part &part) { return part.count <= 0; });
    for (Part &part : parts) {
        part.start = m_size;
        m_size += part.count;
    }
    m_parts = std::make_shared<const std::vector<Part>>(std::move(parts));
}

const VorpEvent &EventSnapshot::operator[](qsizetype index) const
{
    Q_ASSERT(index >= 0 && index < m_size);
    const std::vector<Part> &parts = *m_parts;
    // Finds the first part starting after `index` and steps back one. With starts 0, 2048 and
    // 4096, index 2050 is part 1 at offset 2.
    const auto part = std::upper_bound(parts.begin(), parts.end(), index,
                                       [](qsizetype i, const Part &p) { return i < p.start; }) -
                      1;
    return part->data[index - part->start];
}

QList<VorpEvent> EventSnapshot::toList() const
{
    QList<VorpEvent> list;
    list.reserve(m_size);
    if (m_parts) {
        for (const Part &part : *m_parts)
            list.append(QList<VorpEvent>(part.data, part.data + part.count));
    }
    return list;
}

EventSnapshot EventSnapshot::slice(qsizetype from, qsizetype to) const
{
    // Out-of-range bounds are clamped, and `to` below `from` yields an empty slice. The whole
    // range returns this very snapshot.
    from = std::clamp<qsizetype>(from, 0, m_size);
    to = std::clamp<qsizetype>(to, from, m_size);
    if (from == 0 && to == m_size)
        return *this;
    std::vector<Part> parts;
    if (m_parts) {
        for (const Part &part : *m_parts) {
            // Only the overlap of each part is kept, on the same owner. A part at 2048 with 2048
            // records, sliced from 3000 to 5000, becomes data+952 with 1096 records; its start is
            // renumbered by the constructor.
            const qsizetype lo = std::max(from, part.start);
            const qsizetype hi = std::min(to, part.start + part.count);
            if (lo < hi)
                parts.push_back(Part{part.owner, part.data + (lo - part.start), hi - lo, 0});
        }
    }
    return EventSnapshot(std::move(parts), m_timeOrdered);
}

bool EventSnapshot::extends(const EventSnapshot &older) const
{
    // Storage is compared by pointer. Every part but the last must match exactly; the last may
    // only have grown, since appends land in the last chunk in place. Counts 2048 and 100 are
    // extended by 2048, 2048 and 5.
    if (older.m_size == 0)
        return true;
    if (older.m_size > m_size || !m_parts || older.m_parts->size() > m_parts->size())
        return false;
    const std::vector<Part> &mine = *m_parts;
    const std::vector<Part> &theirs = *older.m_parts;
    for (size_t i = 0; i < theirs.size(); ++i) {
        const bool last = i + 1 == theirs.size();
        if (mine[i].data != theirs[i].data || mine[i].start != theirs[i].start ||
            (last ? mine[i].count < theirs[i].count : mine[i].count != theirs[i].count))
            return false;
    }
    return true;
}

std::optional<QList<std::pair<qsizetype, qsizetype>>>
EventSnapshot::rangesChangedFrom(const EventSnapshot &older) const
{
    QList<std::pair<qsizetype, qsizetype>> ranges;
    // An edit that copies a chunk keeps its size but changes its data pointer, so each pointer
    // that differs gives that chunk's range. For example, a replace in chunk 1 gives {2048, 4096}.
    // An empty list means the records are identical; any difference in size or layout, such as an
    // insert or a removal, gives none.
    if (m_size != older.m_size)
        return std::nullopt;
    if (m_size == 0)
        return ranges;
    const std::vector<Part> &mine = *m_parts;
    const std::vector<Part> &theirs = *older.m_parts;
    if (mine.size() != theirs.size())
        return std::nullopt;
    for (size_t i = 0; i < mine.size(); ++i) {
        if (mine[i].count != theirs[i].count)
            return std::nullopt;
        if (mine[i].data != theirs[i].data)
            ranges.append({mine[i].start, mine[i].start + mine[i].count});
    }
    return ranges;
}

qsizetype EventSnapshot::lowerBound(qint64 utcMSecs) const
{
    Q_ASSERT(m_timeOrdered);
    // Returns size() when every record is stamped before `utcMSecs`.
    const auto at = std::lower_bound(begin(), end(), utcMSecs, [](const VorpEvent &event, qint64 t) {
        return event.timestamp.toMSecsSinceEpoch() < t;
    });
    return at.index();
}

EventSnapshot::const_iterator::const_iterator(const std::vector<Part> *parts, qsizetype size, qsizetype index)
    : m_parts(parts), m_size(size)
{
    seek(index);
}

void EventSnapshot::const_iterator::seek(qsizetype index)
{
    m_index = index;
    if (!m_parts || index >= m_size) {
        // The end: past the last part, so stepping back lands on the last record.
        m_part = m_parts ? m_parts->size() : 0;
        m_offset = 0;
        return;
    }
    // A move within the part the iterator is in, or to a neighbour, needs no search: a pass that
    // visits chosen records in order moves so.
    if (m_part < m_parts->size()) {
        // When m_part is 0, m_part - 1 wraps to the largest size_t, and the bounds check below
        // skips it.
        for (size_t candidate : {m_part, m_part + 1, m_part - 1}) {
            if (candidate >= m_parts->size())
                continue;
            const Part &part = (*m_parts)[candidate];
            if (index >= part.start && index < part.start + part.count) {
                m_part = candidate;
                m_offset = index - part.start;
                return;
            }
        }
    }
    const auto part = std::upper_bound(m_parts->begin(), m_parts->end(), index,
                                       [](qsizetype i, const Part &p) { return i < p.start; }) -
                      1;
    m_part = size_t(part - m_parts->begin());
    m_offset = index - part->start;
}

// EventChunks

const VorpEvent &EventChunks::operator[](qsizetype index) const
{
    // Relies on locate(), so the index must be below size().
    const auto [chunk, offset] = locate(index);
    return (*m_chunks[chunk])[size_t(offset)];
}

std::shared_ptr<EventSnapshot::Chunk> EventChunks::newChunk()
{
    auto chunk = std::make_shared<EventSnapshot::Chunk>();
    // The reserve is what lets snapshots keep their data pointers while records are appended up to
    // capacity.
    chunk->reserve(chunkCapacity);
    return chunk;
}

void EventChunks::changed()
{
    // The cached snapshot holds a reference on every chunk; without this reset, writable() would
    // copy every chunk it touches.
    m_snapshot.reset();
}

void EventChunks::restart()
{
    m_starts.clear();
    qsizetype start = 0;
    for (const auto &chunk : m_chunks) {
        m_starts.push_back(start);
        start += chunk->size();
    }
}

void EventChunks::assign(const QList<VorpEvent> &events)
{
    changed();
    m_chunks.clear();
    // Cuts the list into full chunks; 5000 records give chunks of 2048, 2048 and 904, starting at
    // 0, 2048 and 4096.
    for (qsizetype at = 0; at < events.size(); at += chunkCapacity) {
        auto chunk = newChunk();
        const auto from = events.cbegin() + at;
        chunk->insert(chunk->end(), from, from + std::min(chunkCapacity, events.size() - at));
        m_chunks.push_back(std::move(chunk));
    }
    m_size = events.size();
    restart();
}

void EventChunks::assign(QList<VorpEvent> &&events)
{
    changed();
    m_chunks.clear();
    m_starts.clear();
    m_size = 0;
    for (VorpEvent &event : events)
        append(std::move(event));
    events.clear();
}

void EventChunks::append(VorpEvent &&event)
{
    changed();
    // A new chunk is started only when the last one is full, so at most the last chunk is partly
    // filled.
    if (m_chunks.empty() || m_chunks.back()->size() >= size_t(chunkCapacity)) {
        m_starts.push_back(m_size);
        m_chunks.push_back(newChunk());
    }
    m_chunks.back()->push_back(std::move(event));
    ++m_size;
}

QList<VorpEvent> EventChunks::takeAll()
{
    changed();
    QList<VorpEvent> all;
    all.reserve(m_size);
    for (const auto &chunk : m_chunks) {
        for (VorpEvent &event : *chunk)
            all.append(std::move(event));
    }
    m_chunks.clear();
    m_starts.clear();
    m_size = 0;
    return all;
}

void EventChunks::clear()
{
    changed();
    // The old chunks are taken out in one step and handed to release().
    release(std::exchange(m_chunks, {}), m_size);
    m_starts.clear();
    m_size = 0;
}

void EventChunks::release(std::vector<std::shared_ptr<EventSnapshot::Chunk>> chunks, qsizetype records)
{
    // A few are freed here, where a thread hop would cost more. A chunk that a snapshot still
    // reads is freed by the snapshot's last holder.
    if (records < chunkCapacity)
        return;
    QThreadPool::globalInstance()->start([chunks = std::move(chunks)]() mutable { chunks.clear(); });
}

std::pair<size_t, qsizetype> EventChunks::locate(qsizetype index) const
{
    Q_ASSERT(!m_chunks.empty());
    // No chunk is ever held empty, so the starts strictly ascend. With starts 0 and 2048, index
    // 2048 is chunk 1 at offset 0, and an end index gives the last chunk at its size.
    const auto start = std::upper_bound(m_starts.begin(), m_starts.end(), index) - 1;
    const size_t chunk = size_t(start - m_starts.begin());
    return {chunk, index - *start};
}

EventSnapshot::Chunk &EventChunks::writable(size_t chunk)
{
    std::shared_ptr<EventSnapshot::Chunk> &held = m_chunks[chunk];
    // changed() has already dropped the cached snapshot, so a count above one means a snapshot
    // held outside still reads this chunk.
    if (held.use_count() > 1) {
        // A snapshot still reads this chunk as it was: write to a copy of this chunk only.
        auto copy = newChunk();
        copy->insert(copy->end(), held->cbegin(), held->cend());
        held = std::move(copy);
    }
    return *held;
}

void EventChunks::insert(qsizetype index, const VorpEvent &event)
{
    Q_ASSERT(index >= 0 && index <= m_size);
    changed();
    if (index == m_size) {
        // The common case, a new incident: in place, even while snapshots share the last chunk.
        if (m_chunks.empty() || m_chunks.back()->size() >= size_t(chunkCapacity)) {
            m_starts.push_back(m_size);
            m_chunks.push_back(newChunk());
        }
        m_chunks.back()->push_back(event);
        ++m_size;
        return;
    }
    auto [chunk, offset] = locate(index);
    // A full chunk is split first. Offset 1500 moves to the upper half at 476, while offset 1024
    // appends to the lower half. The restart() already reflects the split, so only the chunks
    // after the insert are moved up by one.
    if (m_chunks[chunk]->size() >= size_t(chunkCapacity)) {
        // Split a full chunk in halves, so the insert never grows a chunk past its reserve.
        const qsizetype half = chunkCapacity / 2;
        auto upper = newChunk();
        upper->insert(upper->end(), m_chunks[chunk]->cbegin() + half, m_chunks[chunk]->cend());
        EventSnapshot::Chunk &lower = writable(chunk);
        lower.erase(lower.begin() + half, lower.end());
        m_chunks.insert(m_chunks.begin() + qsizetype(chunk) + 1, std::move(upper));
        restart();
        if (offset > half) {
            ++chunk;
            offset -= half;
        }
    }
    EventSnapshot::Chunk &records = writable(chunk);
    records.insert(records.begin() + offset, event);
    ++m_size;
    for (size_t c = chunk + 1; c < m_starts.size(); ++c)
        ++m_starts[c];
}

void EventChunks::replace(qsizetype index, const VorpEvent &event)
{
    changed();
    const auto [chunk, offset] = locate(index);
    // The copy made here is what rangesChangedFrom() reports as a changed range.
    writable(chunk)[size_t(offset)] = event;
}

void EventChunks::removeAt(qsizetype index)
{
    changed();
    const auto [chunk, offset] = locate(index);
    EventSnapshot::Chunk &records = writable(chunk);
    records.erase(records.begin() + offset);
    --m_size;
    // A chunk left empty is erased, so locate() never meets a repeated start.
    if (records.empty()) {
        m_chunks.erase(m_chunks.begin() + qsizetype(chunk));
        restart();
        return;
    }
    for (size_t c = chunk + 1; c < m_starts.size(); ++c)
        --m_starts[c];
}

const EventSnapshot &EventChunks::snapshot() const
{
    // Built lazily: each chunk's pointer becomes a Part's owner, raising its use count until the
    // next change drops this copy.
    if (!m_snapshot) {
        std::vector<EventSnapshot::Part> parts;
        parts.reserve(m_chunks.size());
        for (const auto &chunk : m_chunks)
            parts.push_back({chunk, chunk->data(), qsizetype(chunk->size()), 0});
        m_snapshot.emplace(std::move(parts), true);
    }
    return *m_snapshot;
}
