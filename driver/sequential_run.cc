/*
 * Measures a listing's systems in turn within this process: each is taken, its profile read, the
 * library loaded on first need, and the system measured and counted, until the listing is empty or
 * a count ends the run.
 */
#include "driver/sequential_run.h"

#include "driver/listed_system.h"
#include "driver/measurement.h"

Outcome MeasureListingOneAfterAnother(const RunTexts& run, RunState& state, std::FILE* out) {
  ListingField& listing = state.allocation.ServerListing;
  while (!listing.empty()) {
    auto [name, profile] = TakeListedSystem(run, state);
    // A system without a profile is not measured, so the counters leave it as a missing profile.
    if (!profile) continue;
    state.progress.Set(name, "profile");
    ListedSystem system = ReadListedProfile(state, name, std::move(profile));
    state.progress.SetStep("RfcEnvironment");
    std::optional<std::string> missing = LoadLibraryOnce(run, state, out);
    if (missing) return Outcome::Fail(*missing);
    ConnectionContext context = ConnectionContextOf(run, out, state.progress, name);
    SystemMeasurement measured =
        MeasureSystem(*state.library, {state.connection, system.usable, context, state.failure,
                                       nullptr, true, StorageScopeOf(run)});
    Outcome counted = CountListedSystem(run, state, system, measured, out);
    if (counted.ended()) return counted;
  }
  return Outcome::GoOn();
}
