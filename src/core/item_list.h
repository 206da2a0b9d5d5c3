#pragma once

#include <cstdint>
#include <deque>
#include <type_traits>

namespace kelm {

// The head with which every record begins: its link to the next record of its list.
struct ListNode {
  ListNode* next = nullptr;
};

template <typename Record>
class ListCursor;

// A singly linked list of records that also owns them. Records live in the list's own
// storage from the moment they are linked until clear() or the list's end, so a record
// keeps its address for the whole assembly and links into it stay valid.
//
// The list remembers its last record and its length, so append() and count() take constant
// time; the order of records is exactly that of a plain singly linked list.
template <typename Record>
class ItemList {
  static_assert(std::is_base_of_v<ListNode, Record>, "a record begins with its ListNode");

 public:
  ItemList() = default;
  ItemList(const ItemList&) = delete;
  ItemList& operator=(const ItemList&) = delete;

  // Links the record behind the last one; its next becomes none.
  Record& append(Record record) {
    Record& stored = storage_.emplace_back(std::move(record));
    stored.next = nullptr;
    if (last_ == nullptr) {
      first_ = &stored;
    } else {
      last_->next = &stored;
    }
    last_ = &stored;
    ++count_;
    return stored;
  }

  // Links the record in front of the first one.
  Record& pushFront(Record record) {
    Record& stored = storage_.emplace_back(std::move(record));
    stored.next = first_;
    first_ = &stored;
    if (last_ == nullptr) {
      last_ = &stored;
    }
    ++count_;
    return stored;
  }

  // Unlinks the first record and gives it; it stays in the list's storage until clear().
  // On the empty list gives none and marks the list as failed.
  Record* popFront() {
    if (first_ == nullptr) {
      failed_ = true;
      return nullptr;
    }
    ListNode* node = first_;
    first_ = node->next;
    if (first_ == nullptr) {
      last_ = nullptr;
    }
    --count_;
    return static_cast<Record*>(node);
  }

  bool isEmpty() const { return first_ == nullptr; }
  std::uint64_t count() const { return count_; }

  // Unlinks and releases every record; failed() stays as it was.
  void clear() {
    first_ = nullptr;
    last_ = nullptr;
    count_ = 0;
    storage_.clear();
  }

  Record* first() const { return static_cast<Record*>(first_); }

  // Set once popFront() or a cursor's step() met the empty list; never cleared.
  bool failed() const { return failed_; }

 private:
  friend class ListCursor<Record>;

  std::deque<Record> storage_;
  ListNode* first_ = nullptr;
  ListNode* last_ = nullptr;
  std::uint64_t count_ = 0;
  bool failed_ = false;
};

// Walks a list from its first record to its last. It takes the list's first record when it
// is bound or reset, so records appended behind its position are met by the walk, while a
// cursor placed on an empty list stays at its end until it is reset.
template <typename Record>
class ListCursor {
 public:
  ListCursor() = default;

  void bind(ItemList<Record>& list) {
    list_ = &list;
    reset();
  }

  void reset() {
    currentNode_ = list_->first_;
    previousNode_ = currentNode_;
  }

  bool atEnd() const { return currentNode_ == nullptr; }
  Record* current() const { return static_cast<Record*>(currentNode_); }
  Record* previous() const { return static_cast<Record*>(previousNode_); }

  // Gives the record at the cursor and moves to the next one. On the empty list it gives
  // none, marks the list as failed and stays; past the end of a list it gives none.
  Record* step() {
    ListNode* given = currentNode_;
    if (list_->isEmpty()) {
      list_->failed_ = true;
      return nullptr;
    }
    if (given == nullptr) {
      return nullptr;
    }
    previousNode_ = currentNode_;
    currentNode_ = given->next;
    return static_cast<Record*>(given);
  }

 private:
  ItemList<Record>* list_ = nullptr;
  ListNode* currentNode_ = nullptr;
  ListNode* previousNode_ = nullptr;
};

}  // namespace kelm
