#pragma once

#include <cbor.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Thin owners and builders over libcbor for the software authenticator. Maps are written in
// the order their entries are added: callers add them in CTAP2's canonical order.
namespace vantorel::testing::cbor {

using Bytes = std::vector<std::uint8_t>;

struct ItemDeleter {
    void operator()(cbor_item_t* item) const { cbor_decref(&item); }
};
using Item = std::unique_ptr<cbor_item_t, ItemDeleter>;

Item unsignedInt(std::uint64_t value);
// Any integer, in the shortest form of its sign.
Item integer(std::int64_t value);
Item bytes(const Bytes& value);
Item text(const std::string& value);
Item boolean(bool value);
Item array(std::vector<Item> elements);

class MapBuilder {
public:
    MapBuilder& add(Item key, Item value);
    MapBuilder& add(std::int64_t key, Item value) { return add(integer(key), std::move(value)); }
    MapBuilder& add(const std::string& key, Item value) { return add(text(key), std::move(value)); }
    Item build();

private:
    std::vector<std::pair<Item, Item>> m_entries;
};

Bytes encode(const cbor_item_t& item);
// Null when the bytes are not exactly one CBOR item.
Item decode(const Bytes& encoded);

// Lookups that answer nothing for a missing key or a value of another type.
const cbor_item_t* find(const cbor_item_t* map, std::int64_t key);
const cbor_item_t* find(const cbor_item_t* map, const std::string& key);
std::optional<Bytes> asBytes(const cbor_item_t* item);
std::optional<std::string> asText(const cbor_item_t* item);
std::optional<std::int64_t> asInteger(const cbor_item_t* item);
std::optional<bool> asBoolean(const cbor_item_t* item);
std::vector<const cbor_item_t*> asArray(const cbor_item_t* item);

}  // namespace vantorel::testing::cbor
