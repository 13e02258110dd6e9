/*
 * Appends numbers and bytes to a chain of heap blocks, and a Reader walks the chain in the same
 * order. Nothing marks where an item starts or what it is, so the reading calls must mirror the
 * writing calls. Put may split its bytes across blocks, while PutWhole keeps them together so that
 * it can return a view.
 */
#include "state/packed_bytes.h"

#include <algorithm>
#include <cstring>

namespace ls {
namespace {

// Blocks double from 4 KiB to 1 MiB: a small run holds little, a large one
// wastes at most a block.
constexpr size_t kFirstBlock = size_t{4} << 10;
constexpr size_t kLargestBlock = size_t{1} << 20;

}  // namespace

PackedBytes::Block& PackedBytes::Room(size_t n) {
  if (!blocks_.empty() && blocks_.back().capacity - blocks_.back().size >= n) return blocks_.back();
  const size_t grown = blocks_.empty() ? kFirstBlock : 2 * blocks_.back().capacity;
  Block& b = blocks_.emplace_back();
  // A request above the 1 MiB limit gets a block of exactly its size; the one after it is back at
  // the limit.
  b.capacity = std::max(std::min(grown, kLargestBlock), n);
  b.data.reset(new char[b.capacity]);
  return b;
}

void PackedBytes::PutNumber(uint64_t n) {
  char bytes[10];
  size_t len = 0;
  // The high bit says that more bytes follow: 300 becomes 0xAC, 0x02. Ten bytes hold any 64-bit
  // value at seven bits each.
  for (; n >= 0x80; n >>= 7) bytes[len++] = static_cast<char>(n | 0x80);
  bytes[len++] = static_cast<char>(n);
  Put(BytesView(bytes, len));
}

void PackedBytes::Put(BytesView bytes) {
  while (!bytes.empty()) {
    Block& b = Room(1);
    const size_t n = std::min(bytes.size(), b.capacity - b.size);
    std::memcpy(b.data.get() + b.size, bytes.data(), n);
    b.size += n;
    bytes.remove_prefix(n);
  }
}

BytesView PackedBytes::PutWhole(BytesView bytes) {
  Block& b = Room(bytes.size());
  char* at = b.data.get() + b.size;
  if (!bytes.empty()) std::memcpy(at, bytes.data(), bytes.size());
  b.size += bytes.size();
  return BytesView(at, bytes.size());
}

bool PackedBytes::Reader::AtEnd() {
  // A loop, since a block can be empty: PutWhole of no bytes may open one that the next item does
  // not fit.
  while (block_ < blocks_.size() && at_ == blocks_[block_].size) {
    ++block_;
    at_ = 0;
  }
  return block_ == blocks_.size();
}

uint64_t PackedBytes::Reader::Number() {
  uint64_t n = 0;
  for (unsigned shift = 0; !AtEnd(); shift += 7) {
    const auto b = static_cast<unsigned char>(blocks_[block_].data[at_++]);
    n |= uint64_t{b & 0x7Fu} << shift;
    if (b < 0x80) break;
  }
  return n;
}

void PackedBytes::Reader::Get(size_t n, Bytes& out) {
  while (n > 0 && !AtEnd()) {
    const Block& b = blocks_[block_];
    const size_t k = std::min(n, b.size - at_);
    out.append(b.data.get() + at_, k);
    at_ += k;
    n -= k;
  }
}

}  // namespace ls
