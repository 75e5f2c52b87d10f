delete_stations_matching Cruise, "Station"
C1	St1
C2	
delete_stations_end
delete_stations_matching Cruise
C3
