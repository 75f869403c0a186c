// How a copy travels from one window to another: the command event that carries it owns it.
// The copy goes with the event, whoever handled it or nobody: a sent event's copy when the send
// returns, a posted event's when its handler is done or when the queue drops it (its window was
// destroyed first). A receiver reads the copy while it handles the event, or takes it out to keep
// it; no receiver deletes a carried copy, and a relay passes it on by cloning the event. An
// answer travels back the same way: the asker sends an empty carrier, the receiver puts its
// answer in, the asker reads it and the answer goes with the event. (Packages posted from the
// data-center threads follow the same rule through their own package events.)
#pragma once
#include <memory>
#include <utility>

#include <wx/event.h>

template <class T>
class CarrierEvent : public wxCommandEvent {
public:
    explicit CarrierEvent(wxEventType type, int id = 0) : wxCommandEvent(type, id) {}
    CarrierEvent(wxEventType type, int id, const T& value) : wxCommandEvent(type, id), m_copy(new T(value)) {}
    CarrierEvent(const CarrierEvent& other)
        : wxCommandEvent(other), m_copy(other.m_copy ? new T(*other.m_copy) : nullptr) {}
    CarrierEvent& operator=(const CarrierEvent&) = delete;
    wxEvent* Clone() const override { return new CarrierEvent(*this); }

    // The copy; null when the event carries none (or it was taken).
    T* Copy() const { return m_copy.get(); }
    // Replaces the carried copy (an answer put into a question).
    void Carry(const T& value) { m_copy.reset(new T(value)); }
    std::unique_ptr<T> Take() { return std::move(m_copy); }

private:
    std::unique_ptr<T> m_copy;
};

// The copy the event carries when it is a carrier of T; null otherwise. Valid while the event is.
template <class T>
T* CarriedCopy(wxEvent& event) {
    auto* carrier = dynamic_cast<CarrierEvent<T>*>(&event);
    return carrier ? carrier->Copy() : nullptr;
}

// Takes the copy out of a carrier of T; null when the event is none or carries none.
template <class T>
std::unique_ptr<T> TakeCarriedCopy(wxEvent& event) {
    auto* carrier = dynamic_cast<CarrierEvent<T>*>(&event);
    return carrier ? carrier->Take() : nullptr;
}

// Puts the answer into a question that is a carrier of T; false when it is not one.
template <class T>
bool AnswerCarrier(wxEvent& event, const T& answer) {
    auto* carrier = dynamic_cast<CarrierEvent<T>*>(&event);
    if (carrier) carrier->Carry(answer);
    return carrier != nullptr;
}

// The main window's key routing sends each key as a carrier of a copy of the key event.
using KeyCarrierEvent = CarrierEvent<wxKeyEvent>;
