// Presentation commands of the tactical screen and the fixed-capacity rings
// that play them one after another. Equal read and write indexes mean empty,
// so a ring of capacity n holds at most n - 1 waiting commands; a push that
// would fill it is refused rather than making the ring look empty.
#pragma once

#include <cstdint>
#include <vector>

namespace ov::tactics {

class GOUnit;

// A point of a route: column, row and a third value (layer or height).
struct CommandPoint
{
    int16_t col = -1, row = -1, level = -1;
    bool operator==(const CommandPoint&) const = default;
};

struct stTCommand
{
    int32_t kind = 0;
    GOUnit* unit = nullptr;
    std::vector<CommandPoint> points;
    int32_t param0 = 0, param1 = 0;

    int32_t GetParam(int i) const { return i == 0 ? param0 : param1; }
    void SetParam(int i, int32_t v) { (i == 0 ? param0 : param1) = v; }
};

template <typename T> class AQueue
{
public:
    AQueue() = default;
    virtual ~AQueue()
    {
        capacity_ = read_ = write_ = 0;
        delete[] entries_;
    }
    AQueue(const AQueue&) = delete;
    AQueue& operator=(const AQueue&) = delete;

    virtual void Clear() { read_ = write_ = 0; }
    virtual void Release()
    {
        capacity_ = 0;
        delete[] entries_;
        entries_ = nullptr;
    }
    virtual T* Allocate(uint32_t capacity)
    {
        capacity_ = capacity;
        read_ = write_ = 0;
        delete[] entries_;
        entries_ = capacity ? new T[capacity] : nullptr;
        if (!entries_)
            capacity_ = 0;
        return entries_;
    }
    // False on a ring without entries, and when the ring is full (n - 1 waiting).
    virtual bool Push(T record);
    virtual bool Pop(T* out)
    {
        if (capacity_ == 0 || read_ == write_)
            return false;
        *out = entries_[read_];
        read_ = Next(read_);
        return true;
    }
    virtual bool HasItems() const { return read_ != write_; }

    uint32_t Capacity() const { return capacity_; }
    uint32_t ReadIndex() const { return read_; }
    uint32_t WriteIndex() const { return write_; }

protected:
    uint32_t Next(uint32_t i) const { return i + 1 >= capacity_ ? 0 : i + 1; }
    T* Entries() { return entries_; }

private:
    uint32_t capacity_ = 0;
    uint32_t read_ = 0, write_ = 0;
    T* entries_ = nullptr;
};

void LogFullCommandQueue(uint32_t capacity);

template <typename T> bool AQueue<T>::Push(T record)
{
    if (capacity_ == 0)
        return false;
    if (Next(write_) == read_) {
        LogFullCommandQueue(capacity_);
        return false;
    }
    entries_[write_] = record;
    write_ = Next(write_);
    return true;
}

class GComQueue : public AQueue<stTCommand>
{
public:
    // Clears the unit from every entry, waiting or not.
    virtual void CancelUnit(GOUnit* unit);
    // Room for 8 points in every entry, so short routes copy without allocating.
    void ReservePointLists();
};

// The side controllers' process-wide queue.
GComQueue& GetSideCommandQueue();

}  // namespace ov::tactics
