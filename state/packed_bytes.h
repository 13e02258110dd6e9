#pragma once
// Numbers and bytes written one after another and read back in the same
// order, in blocks that never move: a list of a few bytes per entry for
// hundreds of thousands of entries, without an allocation per entry or a
// copy of the whole each time it grows.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/bytes.h"

namespace ls {

class PackedBytes {
  struct Block {
    std::unique_ptr<char[]> data;
    size_t size = 0, capacity = 0;
  };

 public:
  // Seven bits a byte, low bits first: most numbers take one or two bytes.
  void PutNumber(uint64_t n);
  void Put(BytesView bytes);
  // The bytes in one block, where they stay as long as this does (a reader
  // passes over the room a block has left).
  BytesView PutWhole(BytesView bytes);
  void Clear() { blocks_.clear(); }

  class Reader {
   public:
    explicit Reader(const PackedBytes& bytes) : blocks_(bytes.blocks_) {}
    bool AtEnd();
    uint64_t Number();
    // Appends the next n bytes to out.
    void Get(size_t n, Bytes& out);

   private:
    const std::vector<Block>& blocks_;
    size_t block_ = 0, at_ = 0;
  };

 private:
  // A block with room for n more bytes.
  Block& Room(size_t n);

  std::vector<Block> blocks_;
};

}  // namespace ls
