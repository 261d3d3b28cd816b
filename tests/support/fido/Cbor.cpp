/*
 * Builds libcbor items owned by Item, serializes and parses them, and reads typed values back out
 * of parsed maps and arrays. array and MapBuilder::build add their parts to a new container that
 * takes its own reference, so the parts' Items can be released afterwards. Readers answer nullopt,
 * null or an empty vector for an absent value or one of another type, so calls can be chained, as
 * in asInteger(find(map, 1)).
 */
#include "Cbor.h"

#include <cstdlib>

namespace vantorel::testing::cbor {

Item unsignedInt(std::uint64_t value)
{
    // The narrowest width that holds the value is chosen: 200 takes one byte, 300 takes two and
    // 70000 takes four.
    if (value <= 0xFF) {
        return Item(cbor_build_uint8(static_cast<std::uint8_t>(value)));
    }
    if (value <= 0xFFFF) {
        return Item(cbor_build_uint16(static_cast<std::uint16_t>(value)));
    }
    if (value <= 0xFFFFFFFF) {
        return Item(cbor_build_uint32(static_cast<std::uint32_t>(value)));
    }
    return Item(cbor_build_uint64(value));
}

Item integer(std::int64_t value)
{
    if (value >= 0) {
        return unsignedInt(static_cast<std::uint64_t>(value));
    }
    // CBOR stores a negative n as -1 - n.
    const auto magnitude = static_cast<std::uint64_t>(-(value + 1));
    // For -5 the magnitude -(-5 + 1) is 4. Adding 1 before negating also keeps INT64_MIN from
    // overflowing.
    Item item = unsignedInt(magnitude);
    cbor_mark_negint(item.get());
    return item;
}

Item bytes(const Bytes& value)
{
    return Item(cbor_build_bytestring(value.data(), value.size()));
}

Item text(const std::string& value)
{
    return Item(cbor_build_stringn(value.data(), value.size()));
}

Item boolean(bool value)
{
    return Item(cbor_build_bool(value));
}

Item array(std::vector<Item> elements)
{
    // The array is sized up front, so pushing every element never outgrows it.
    Item result(cbor_new_definite_array(elements.size()));
    for (Item& element : elements) {
        cbor_array_push(result.get(), element.get());
    }
    return result;
}

MapBuilder& MapBuilder::add(Item key, Item value)
{
    m_entries.emplace_back(std::move(key), std::move(value));
    return *this;
}

Item MapBuilder::build()
{
    Item map(cbor_new_definite_map(m_entries.size()));
    for (auto& [key, value] : m_entries) {
        cbor_map_add(map.get(), cbor_pair{key.get(), value.get()});
    }
    // Clearing drops this builder's references and lets it start a new map.
    m_entries.clear();
    return map;
}

Bytes encode(const cbor_item_t& item)
{
    unsigned char* buffer = nullptr;
    std::size_t allocated = 0;
    // libcbor allocates the buffer, which is freed with free after its first length bytes are
    // copied. A failed serialization reports length 0 and so yields empty bytes.
    const std::size_t length = cbor_serialize_alloc(&item, &buffer, &allocated);
    const std::unique_ptr<unsigned char, decltype(&std::free)> owner(buffer, &std::free);
    return Bytes(buffer, buffer + length);
}

Item decode(const Bytes& encoded)
{
    cbor_load_result result{};
    Item item(cbor_load(encoded.data(), encoded.size(), &result));
    // Bytes left over after one complete item reject the whole input, so two items back to back
    // decode to null.
    if (item != nullptr && result.read != encoded.size()) {
        return nullptr;
    }
    return item;
}

namespace {

template <typename Matches>
const cbor_item_t* findEntry(const cbor_item_t* map, Matches matches)
{
    if (map == nullptr || !cbor_isa_map(map) || !cbor_map_is_definite(map)) {
        return nullptr;
    }
    const cbor_pair* pairs = cbor_map_handle(map);
    // A linear scan returns the value of the first matching key, so a repeated key answers with
    // its first occurrence. Indefinite maps are never searched.
    for (std::size_t index = 0; index < cbor_map_size(map); ++index) {
        if (matches(pairs[index].key)) {
            return pairs[index].value;
        }
    }
    return nullptr;
}

}  // namespace

const cbor_item_t* find(const cbor_item_t* map, std::int64_t key)
{
    // A key of another type gives an empty optional, which never equals key, so it is skipped.
    return findEntry(map, [key](const cbor_item_t* candidate) { return asInteger(candidate) == key; });
}

const cbor_item_t* find(const cbor_item_t* map, const std::string& key)
{
    return findEntry(map, [&key](const cbor_item_t* candidate) { return asText(candidate) == key; });
}

std::optional<Bytes> asBytes(const cbor_item_t* item)
{
    if (item == nullptr || !cbor_isa_bytestring(item) || !cbor_bytestring_is_definite(item)) {
        return std::nullopt;
    }
    const unsigned char* data = cbor_bytestring_handle(item);
    return Bytes(data, data + cbor_bytestring_length(item));
}

std::optional<std::string> asText(const cbor_item_t* item)
{
    if (item == nullptr || !cbor_isa_string(item) || !cbor_string_is_definite(item)) {
        return std::nullopt;
    }
    const auto* data = reinterpret_cast<const char*>(cbor_string_handle(item));
    return std::string(data, cbor_string_length(item));
}

std::optional<std::int64_t> asInteger(const cbor_item_t* item)
{
    if (item == nullptr || (!cbor_isa_uint(item) && !cbor_isa_negint(item))) {
        return std::nullopt;
    }
    const std::uint64_t magnitude = cbor_get_int(item);
    // An unsigned 2^63 does not fit and gives nullopt. A negative item whose magnitude is exactly
    // INT64_MAX becomes INT64_MIN.
    if (magnitude > static_cast<std::uint64_t>(INT64_MAX)) {
        return std::nullopt;
    }
    const auto value = static_cast<std::int64_t>(magnitude);
    return cbor_isa_uint(item) ? value : -1 - value;
}

std::optional<bool> asBoolean(const cbor_item_t* item)
{
    if (item == nullptr || !cbor_isa_float_ctrl(item) || !cbor_float_ctrl_is_ctrl(item)) {
        return std::nullopt;
    }
    const std::uint8_t control = cbor_ctrl_value(item);
    // Null and undefined are control values too, but only true and false count as booleans.
    if (control != CBOR_CTRL_TRUE && control != CBOR_CTRL_FALSE) {
        return std::nullopt;
    }
    return control == CBOR_CTRL_TRUE;
}

std::vector<const cbor_item_t*> asArray(const cbor_item_t* item)
{
    // An indefinite or non-array item gives an empty vector, the same as an empty array.
    if (item == nullptr || !cbor_isa_array(item) || !cbor_array_is_definite(item)) {
        return {};
    }
    cbor_item_t** elements = cbor_array_handle(item);
    return std::vector<const cbor_item_t*>(elements, elements + cbor_array_size(item));
}

}  // namespace vantorel::testing::cbor
