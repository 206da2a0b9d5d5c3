#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace kelm {

// A source line's number as a record keeps it: its low 32 bits. The list that holds the
// record knows the rest (ItemList::lineOf), so that no record pays for 64 bits while no
// source, however long, has a line number it cannot give exactly.
struct StoredLine {
  std::uint32_t low;
};

template <typename Record>
class ListCursor;

// The records of one kind, in the order they were added, each known by its index: the first
// record added has index 0. Records live in chunks that double in size and are never moved,
// so a record keeps its address for the whole assembly and growing the list copies nothing.
// A record is a plain value with a member `StoredLine line`, which append() sets.
template <typename Record>
class ItemList {
  static_assert(std::is_trivially_copyable_v<Record> && std::is_trivially_destructible_v<Record>,
                "records are plain values");

 public:
  ItemList() = default;
  ItemList(const ItemList&) = delete;
  ItemList& operator=(const ItemList&) = delete;

  // Adds the record behind the last one, as a record of source line `line`.
  Record& append(const Record& record, std::uint64_t line) {
    if (free_ == chunkEnd_) {
      addChunk();
    }
    if (const auto high = static_cast<std::uint32_t>(line >> 32); high != high_) {
      highParts_.push_back({count_, high});
      high_ = high;
    }
    Record& stored = *std::construct_at(free_, record);
    stored.line = StoredLine{static_cast<std::uint32_t>(line)};
    ++free_;
    ++count_;
    return stored;
  }

  bool isEmpty() const { return count_ == 0; }
  std::size_t count() const { return count_; }

  // The record of the index, which is below count().
  const Record& operator[](std::size_t index) const {
    const auto [chunk, offset] = placeOf(index);
    return chunks_[chunk].get()[offset];
  }
  Record& operator[](std::size_t index) {
    const auto [chunk, offset] = placeOf(index);
    return chunks_[chunk].get()[offset];
  }

  // The source line of the record of the index, all 64 bits of it.
  std::uint64_t lineOf(std::size_t index) const { return lineOf(index, (*this)[index].line); }

  // Calls visit(record, line) for the records from the first added to the last, as long as
  // it gives true.
  template <typename Visit>
  void visitInOrder(Visit&& visit) const {
    std::size_t index = 0;
    for (std::size_t chunk = 0; index < count_; ++chunk) {
      const Record* const records = chunks_[chunk].get();
      const std::size_t filled = std::min(kFirstChunk << chunk, count_ - index);
      for (std::size_t at = 0; at < filled; ++at, ++index) {
        const StoredLine stored = records[at].line;
        if (!visit(records[at], highParts_.empty() ? stored.low : lineOf(index, stored))) {
          return;
        }
      }
    }
  }

  // Calls visit(record, line) for the records from the last added to the first, as long as
  // it gives true.
  template <typename Visit>
  void visitNewestFirst(Visit&& visit) const {
    std::size_t index = count_;
    for (std::size_t chunk = chunks_.size(); chunk > 0; --chunk) {
      const std::size_t begin = (kFirstChunk << (chunk - 1)) - kFirstChunk;
      const Record* const records = chunks_[chunk - 1].get();
      while (index > begin) {
        --index;
        const Record& record = records[index - begin];
        if (!visit(record, highParts_.empty() ? record.line.low : lineOf(index, record.line))) {
          return;
        }
      }
    }
  }

 private:
  friend class ListCursor<Record>;

  static constexpr std::size_t kFirstChunk = 256;  // a power of two

  struct Place {
    std::size_t chunk;
    std::size_t offset;
  };

  // Chunk k holds kFirstChunk << k records and begins at index kFirstChunk * (2^k - 1).
  static Place placeOf(std::size_t index) {
    const std::size_t shifted = index + kFirstChunk;
    const std::size_t chunk =
        static_cast<std::size_t>(std::bit_width(shifted)) - std::bit_width(kFirstChunk);
    return {chunk, shifted - (kFirstChunk << chunk)};
  }

  void addChunk() {
    // Left unwritten until records come: the pages of a chunk are touched as it fills.
    const std::size_t size = kFirstChunk << chunks_.size();
    std::unique_ptr<Record, ChunkRelease> fresh(std::allocator<Record>().allocate(size),
                                                ChunkRelease{size});
    chunks_.push_back(std::move(fresh));
    free_ = chunks_.back().get();
    chunkEnd_ = free_ + size;
  }

  // The line of the record of the index whose stored line is `stored`.
  std::uint64_t lineOf(std::size_t index, StoredLine stored) const {
    if (highParts_.empty()) {
      return stored.low;
    }
    // The last change of the high part at or before the index.
    const auto after = std::upper_bound(
        highParts_.begin(), highParts_.end(), index,
        [](std::size_t wanted, const HighPart& part) { return wanted < part.from; });
    const std::uint64_t high = after == highParts_.begin() ? 0 : std::prev(after)->high;
    return high << 32 | stored.low;
  }

  // From the record `from` on, until the next entry, the lines have the high part `high`;
  // before the first entry it is 0. Empty for sources of fewer than 2^32 lines.
  struct HighPart {
    std::size_t from;
    std::uint32_t high;
  };

  // Records need no destruction: a chunk is given back as it was taken.
  struct ChunkRelease {
    std::size_t size;
    void operator()(Record* records) const { std::allocator<Record>().deallocate(records, size); }
  };

  std::vector<std::unique_ptr<Record, ChunkRelease>> chunks_;
  std::vector<HighPart> highParts_;
  std::uint32_t high_ = 0;  // the high part of the line of the last record added
  Record* free_ = nullptr;  // where the next record goes, in the last chunk
  Record* chunkEnd_ = nullptr;
  std::size_t count_ = 0;
};

// Walks a list by index, from its first record on. Records appended while it walks are met
// when it gets to them; it never moves by itself.
template <typename Record>
class ListCursor {
 public:
  explicit ListCursor(const ItemList<Record>& list) : list_(&list) {}

  bool atEnd() const { return index_ >= list_->count(); }
  // The record at the cursor, and its line; not at the end.
  const Record& current() const {
    if (at_ == nullptr) {
      place();
    }
    return *at_;
  }
  std::uint64_t line() const {
    const StoredLine stored = current().line;
    return list_->highParts_.empty() ? stored.low : list_->lineOf(index_, stored);
  }
  std::size_t index() const { return index_; }

  void step() {
    ++index_;
    if (at_ != nullptr && ++at_ == chunkEnd_) {
      at_ = nullptr;
    }
  }

 private:
  // Finds the record of the index in its chunk; within a chunk the walk then goes by pointer.
  void place() const {
    const auto [chunk, offset] = ItemList<Record>::placeOf(index_);
    const Record* const begin = list_->chunks_[chunk].get();
    at_ = begin + offset;
    chunkEnd_ = begin + (ItemList<Record>::kFirstChunk << chunk);
  }

  const ItemList<Record>* list_;
  std::size_t index_ = 0;
  // The record of index_ once found, or none; chunks never move, so it stays valid.
  mutable const Record* at_ = nullptr;
  mutable const Record* chunkEnd_ = nullptr;
};

}  // namespace kelm
