// Containers whose nodes come from a pool kept with them, so that a steady frame
// that adds and removes entries asks the heap for nothing: std::pmr's pool under
// names of our own. The browser build's standard library has no pool resources;
// there they are the plain containers, which allocate per node as before.
#pragma once

#include <deque>
#include <unordered_map>

#if __has_include(<memory_resource>)
#include <memory_resource>
#define RT_HAS_POOLS 1
#else
#define RT_HAS_POOLS 0
#endif

namespace rt {

#if RT_HAS_POOLS
using NodePool = std::pmr::unsynchronized_pool_resource;
template <typename K, typename V> using PooledMap = std::pmr::unordered_map<K, V>;
template <typename T> using PooledDeque = std::pmr::deque<T>;
#else
struct NodePool {};
template <typename K, typename V> struct PooledMap : std::unordered_map<K, V> {
    explicit PooledMap(NodePool*) {}
};
template <typename T> struct PooledDeque : std::deque<T> {
    explicit PooledDeque(NodePool*) {}
};
#endif

}  // namespace rt
