// The device procedures, one function per method, each written as the procedure reads.
#pragma once

#include "methods/method_run.h"

namespace ktr::methods {

// Upload and download hooks (hooks.cpp).
void InitUpload(MethodRun& m);
void PostUpload(MethodRun& m);
void InitDownload(MethodRun& m);
void PostDownload(MethodRun& m);

// Channel and sensor-type fitting (fitting.cpp).
void SingleSensOffline(MethodRun& m);
void OneChannelOffline(MethodRun& m);
void PostReadChannels(MethodRun& m);
void PostEditChannels(MethodRun& m);
void PostEditChannelsLocal(MethodRun& m);
void ChangeSensortypesOffline(MethodRun& m);
void FitSensorUnitToPvUnitOffline(MethodRun& m);
void FitPvModeToSensortypesOffline(MethodRun& m);
void FitSensorConnection1ToSensortype0Offline(MethodRun& m);
void PostEditFunctionMode(MethodRun& m);
void FitUnitsToSensortype0Offline(MethodRun& m);
void FitUnitsToSensortype1Offline(MethodRun& m);
void PostEditKeyCodeEditOffline(MethodRun& m);

// Unit conversion (conversion.cpp).
void SetOutputMinMaxRangeAndSpanOffline(MethodRun& m);
void ConvertUnit0RelatedValuesOffline(MethodRun& m);
void ConvertUnit1RelatedValuesOffline(MethodRun& m);
void ConvertPvUnitRelatedValuesOffline(MethodRun& m);
void ConvertRjValuesRelatedPvUnitOffline(MethodRun& m);
// Sensor 2's base limits for its current type, in the unit its stored values are in.
void WriteSensor2BaseLimits(MethodRun& m);

// Service and diagnostics (service.cpp).
void ReadCertificates(MethodRun& m);
void Ne107DataPreparation(MethodRun& m);
void MethodPreset(MethodRun& m);
void ResetSensorMinMaxValues(MethodRun& m);
void ResetLastDiagnostic(MethodRun& m);
void ResetConfigChanged(MethodRun& m);

}  // namespace ktr::methods
