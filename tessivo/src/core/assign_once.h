#pragma once

#include <memory>
#include <stdexcept>
#include <string>

namespace tessivo {

// A component slot that is set exactly once; reading it early or setting it twice is a
// programming error that names the field.
template <typename T> class AssignOnce {
public:
    explicit AssignOnce(const char* name)
        : _name(name) {}

    bool isSet() const { return _value != nullptr; }

    T& operator*() const { return get(); }
    T* operator->() const { return &get(); }

    T& get() const {
        if (!_value)
            throw std::logic_error(std::string("Field '") + _name + "' has not been initialized.");
        return *_value;
    }

    void set(std::unique_ptr<T> value) {
        if (_value)
            throw std::logic_error(std::string("Field '") + _name +
                                   "' has already been initialized.");
        _value = std::move(value);
    }

private:
    const char* _name;
    std::unique_ptr<T> _value;
};

} // namespace tessivo
