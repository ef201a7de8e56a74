// The member map of our JSON objects: members in the order they were built
// or read, like nlohmann's ordered map, and growing without copying.
//
// The ordered map keeps `pair<const key, value>` in a vector. Such a pair
// cannot be moved without a possible throw (its key is copied), so a vector
// that grows copies every member, and copying a value copies everything
// under it, one stack frame per level: a member read after one nested a few
// hundred thousand levels deep overflowed the stack. Here the map makes room
// itself before a member is added, copying only keys and moving values.
//
// Not thread-safe beyond ordinary value semantics.
#pragma once

#include <nlohmann/ordered_map.hpp>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <utility>

namespace merova {

template <class Key, class T, class IgnoredLess = std::less<Key>,
          class Allocator = std::allocator<std::pair<const Key, T>>>
struct JsonMembers : nlohmann::ordered_map<Key, T, IgnoredLess, Allocator> {
  using Base = nlohmann::ordered_map<Key, T, IgnoredLess, Allocator>;
  using Base::Base;
  using typename Base::Container;
  using typename Base::iterator;
  using typename Base::value_type;

  // Every way in which the map adds a member goes through one of these.
  template <class K>
  std::pair<iterator, bool> emplace(K&& key, T&& value) {
    make_room();
    return Base::emplace(std::forward<K>(key), std::move(value));
  }
  T& operator[](const Key& key) {
    make_room();
    return Base::operator[](key);
  }
  const T& operator[](const Key& key) const { return Base::at(key); }
  std::pair<iterator, bool> insert(value_type&& member) {
    make_room();
    return Base::insert(std::move(member));
  }
  std::pair<iterator, bool> insert(const value_type& member) {
    make_room();
    return Base::insert(member);
  }
  template <class InputIt, class = typename Base::template require_input_iter<InputIt>>
  void insert(InputIt first, InputIt last) {
    for (; first != last; ++first) insert(*first);
  }

 private:
  void make_room() {
    if (this->size() < this->capacity()) return;
    Container grown(this->get_allocator());
    grown.reserve(std::max<typename Container::size_type>(4, 2 * this->capacity()));
    for (auto& member : *this) grown.emplace_back(member.first, std::move(member.second));
    Container::swap(grown);
  }
};

}  // namespace merova
