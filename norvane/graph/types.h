// Node and edge handles: dense integer ids given by a graph.
#pragma once

#include <climits>
#include <cstddef>
#include <functional>

namespace nrv {

/// A node handle; the default one is invalid.
struct node {
  unsigned id = UINT_MAX;
  node() = default;
  explicit constexpr node(unsigned i) : id(i) {}
  bool isValid() const { return id != UINT_MAX; }
  bool operator==(node o) const { return id == o.id; }
  bool operator!=(node o) const { return id != o.id; }
  bool operator<(node o) const { return id < o.id; }
};

/// An edge handle; the default one is invalid.
struct edge {
  unsigned id = UINT_MAX;
  edge() = default;
  explicit constexpr edge(unsigned i) : id(i) {}
  bool isValid() const { return id != UINT_MAX; }
  bool operator==(edge o) const { return id == o.id; }
  bool operator!=(edge o) const { return id != o.id; }
  bool operator<(edge o) const { return id < o.id; }
};

}  // namespace nrv

namespace std {
template <>
struct hash<nrv::node> {
  size_t operator()(nrv::node n) const noexcept { return n.id; }
};
template <>
struct hash<nrv::edge> {
  size_t operator()(nrv::edge e) const noexcept { return e.id; }
};
}  // namespace std
