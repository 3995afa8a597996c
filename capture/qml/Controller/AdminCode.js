.pragma library

// The administrator code of the hour: a fixed word and a number made from the hour of the day.
var word = "cabinetx"

function codeForHour(hour) {
    return word + String((hour * 37 + 1913) % 9973)
}

function matches(text, date) {
    return text === codeForHour(date.getHours())
}
