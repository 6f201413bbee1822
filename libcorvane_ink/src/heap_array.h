// A fixed-capacity array on the C heap. The library runs without the C++ runtime (no operator
// new, no exceptions), so every per-call buffer goes through malloc and reports failure as a
// value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <type_traits>

namespace corvane_ink {

template <typename T>
class HeapArray {
    static_assert(std::is_trivially_copyable_v<T>, "HeapArray holds plain records only");

  public:
    HeapArray() = default;
    HeapArray(const HeapArray&) = delete;
    HeapArray& operator=(const HeapArray&) = delete;
    HeapArray(HeapArray&& other) noexcept
        : data_(other.data_), size_(other.size_), capacity_(other.capacity_) {
        other.data_ = nullptr;
        other.size_ = 0;
        other.capacity_ = 0;
    }
    HeapArray& operator=(HeapArray&& other) noexcept {
        if (this != &other) {
            std::free(data_);
            data_ = other.data_;
            size_ = other.size_;
            capacity_ = other.capacity_;
            other.data_ = nullptr;
            other.size_ = 0;
            other.capacity_ = 0;
        }
        return *this;
    }
    ~HeapArray() { std::free(data_); }

    // Reserves room for exactly `capacity` elements. A capacity of 0 allocates nothing and
    // succeeds; false means the memory could not be had (including a byte size that overflows).
    [[nodiscard]] static bool allocate(std::size_t capacity, HeapArray& out) {
        out = HeapArray();
        if (capacity == 0) {
            return true;
        }
        if (capacity > SIZE_MAX / sizeof(T)) {
            return false;
        }
        void* block = std::malloc(capacity * sizeof(T));
        if (block == nullptr) {
            return false;
        }
        out.data_ = static_cast<T*>(block);
        out.capacity_ = capacity;
        return true;
    }

    // Appends one element; an append beyond the capacity is dropped (the callers size their
    // arrays from the input, so this never happens for validated input).
    void push(const T& value) {
        if (size_ < capacity_) {
            data_[size_] = value;
            ++size_;
        }
    }

    // Shortens the array to its first `size` elements.
    void truncate(std::size_t size) {
        if (size < size_) {
            size_ = size;
        }
    }

    [[nodiscard]] std::size_t size() const { return size_; }
    [[nodiscard]] bool empty() const { return size_ == 0; }
    [[nodiscard]] T* data() { return data_; }
    [[nodiscard]] const T* data() const { return data_; }
    T& operator[](std::size_t index) { return data_[index]; }
    const T& operator[](std::size_t index) const { return data_[index]; }
    T& back() { return data_[size_ - 1]; }
    const T& back() const { return data_[size_ - 1]; }

    // Hands the block to the caller, who frees it with std::free.
    [[nodiscard]] T* release() {
        T* block = data_;
        data_ = nullptr;
        size_ = 0;
        capacity_ = 0;
        return block;
    }

  private:
    T* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace corvane_ink
